// The Linux start of both programs: the command line, the port table, the
// host platform, then the main program.
#include "app/host_entry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/run.h"
#include "platform/host/host_console.h"
#include "platform/host/host_files.h"
#include "platform/host/host_ports.h"
#include "platform/host/port_table.h"
#include "platform/host/stale_temporaries.h"

#ifndef QB_VERSION
#define QB_VERSION "0"
#endif

namespace qb {

namespace {

// The model-file patterns as one text: "*.STA and *.GAP".
std::string PatternList(const ProgramRules& rules) {
  std::string text;
  for (int i = 0; rules.modelPatterns[i] != nullptr; ++i) {
    if (i > 0) text += rules.modelPatterns[i + 1] != nullptr ? ", " : " and ";
    text += rules.modelPatterns[i];
  }
  return text;
}

// What --help prints.
void PrintHelp(const ProgramRules& rules) {
  const char* name = rules.commandName;
  std::printf(
      "Usage: %s [--help | --version]\n"
      "\n"
      "Quillarbridge %s: changes a printer's %s from the PC.\n"
      "Works on the model files %s in the current directory and keeps the\n"
      "last choice in %s there.\n"
      "\n"
      "Ports: $XDG_CONFIG_HOME/quillarbridge/ports (default ~/.config/quillarbridge/ports),\n"
      "else /etc/quillarbridge/ports, else the printer and serial devices found.\n"
      "The terminal must be at least 80 x 25.\n",
      name, name, rules.purpose, PatternList(rules).c_str(), rules.selectionFile);
}

}  // namespace

// --help/--version, the port table, the host platform, then RunMainProgram.
int HostEntry(int argc, char** argv, const ProgramRules& rules) {
  const char* name = rules.commandName;
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") != 0 &&
                   std::strcmp(argv[1], "--version") != 0)) {
    std::fprintf(stderr, "%s: unknown argument '%s'\nUsage: %s [--help | --version]\n", name,
                 argv[1], name);
    return 2;
  }
  if (argc == 2) {
    if (std::strcmp(argv[1], "--help") == 0)
      PrintHelp(rules);
    else
      std::printf("%s (Quillarbridge) %s\n", name, QB_VERSION);
    return 0;
  }
  PortTable table;
  std::string error;
  if (!LoadPortTable(table, error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  // A save killed outright (SIGKILL) leaves its temporary file behind.
  RemoveStaleTemporaries(".");
  uint16_t equipment = EquipmentWordOf(table);
  HostConsole console;
  console.SetEquipmentWord(equipment);
  HostFiles files;
  HostPorts ports(std::move(table));
  Platform platform{console, files, ports};
  std::string report;
  int status = RunMainProgram(platform, rules, report);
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
