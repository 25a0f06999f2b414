// The Linux start of both programs: the command line, the port table, the
// host platform, then the main program; and their end on an exception
// nobody catches.
#include "app/host_entry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "app/help_text.h"
#include "app/run.h"
#include "platform/host/files/host_files.h"
#include "platform/host/files/stale_temporaries.h"
#include "platform/host/ports/host_ports.h"
#include "platform/host/ports/port_listing.h"
#include "platform/host/ports/port_table.h"
#include "platform/host/terminal/host_console.h"
#include "platform/host/terminal/host_locale.h"

#ifndef QB_VERSION
#define QB_VERSION "0"
#endif

namespace qb {

namespace {

// True for an option the programs know.
bool IsOption(const char* arg, const char* a, const char* b = nullptr) {
  return std::strcmp(arg, a) == 0 || (b != nullptr && std::strcmp(arg, b) == 0);
}

// 0 when all that was printed reached standard output; else 1, saying so on
// stderr (a full disk or a closed pipe must not pass for done).
int PrintedStatus(const char* name) {
  errno = 0;
  bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: standard output: %s\n", name,
               flushed ? "a write failed" : std::strerror(errno));
  return 1;
}

// --ports: what each port name stands for and its state now, before the terminal is touched.
int PrintPorts(const ProgramRules& rules) {
  PortTable table;
  std::string error;
  if (!LoadPortTable(table, error)) {
    std::fprintf(stderr, "%s: %s\n", rules.texts.commandName, error.c_str());
    return 1;
  }
  std::fputs(ListPorts(table).c_str(), stdout);
  return PrintedStatus(rules.texts.commandName);
}

}  // namespace

// --help/--version, the port table, the host platform, then RunMainProgram.
int HostEntry(int argc, char** argv, const ProgramRules& rules) {
  const char* name = rules.texts.commandName;
  if (argc > 2) {
    std::fprintf(stderr, "%s: too many arguments\n%s", name, UsageLine(rules).c_str());
    return 2;
  }
  if (argc == 2) {
    const char* arg = argv[1];
    if (IsOption(arg, "--help", "-h")) {
      std::fputs(HelpText(rules).c_str(), stdout);
      return PrintedStatus(name);
    }
    if (IsOption(arg, "--ports")) return PrintPorts(rules);
    if (IsOption(arg, "--version")) {
      std::printf("%s (Quillarbridge) %s\n", name, QB_VERSION);
      return PrintedStatus(name);
    }
    std::fprintf(stderr, "%s: unknown option '%s'\n%s", name, arg, UsageLine(rules).c_str());
    return 2;
  }
  std::string error;
  // Before the terminal is touched: a locale that cannot show Chinese is an error.
  if (!PrepareLocale(error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  PortTable table;
  if (!LoadPortTable(table, error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  // A save killed outright (SIGKILL) leaves its temporary file behind, beside
  // a model or selection file or in a data file's subdirectory.
  RemoveStaleTemporariesBelow(".");
  uint16_t equipment = EquipmentWordOf(table);
  HostConsole console;
  console.SetEquipmentWord(equipment);
  HostFiles files;
  HostPorts ports(std::move(table));
  Platform platform{console, files, ports};
  std::string report;
  int status = RunMainProgram(platform, rules, report);
  // Why the terminal could not be driven is known only to the host console.
  if (report == kNoTerminal && !console.DriveFailure().empty())
    report += ": " + console.DriveFailure();
  // Each line names what failed, for scripts and for the user's terminal log.
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    std::fprintf(stderr, "%s: %s\n", name, report.substr(start, end - start).c_str());
    start = end + 1;
  }
  return status;
}

}  // namespace qb

// An exception nobody catches ends the program as the C++ runtime's own
// handler does (what() on standard error, then abort, whose signal handler
// puts the terminal back), without naming the exception's type: that would
// take the runtime's demangler, 37 KB of code in the programs.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  static bool terminating = false;
  if (!terminating) {
    terminating = true;
    std::exception_ptr thrown = std::current_exception();
    try {
      if (thrown) std::rethrow_exception(thrown);
      std::fputs("terminate called without an active exception\n", stderr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "terminate called after throwing an exception\n  what():  %s\n",
                   e.what());
    } catch (...) {
      std::fputs("terminate called after throwing an exception\n", stderr);
    }
  }
  std::abort();
}
}  // namespace __gnu_cxx
