// qbmodel: builds model files from readable sources, turns them back into
// sources, checks them, and shows the command stream they send.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/qbmodel/commands.h"

namespace {

const char kUsageText[] =
    "usage: qbmodel build SOURCE.toml OUTPUT [--program bootdesk|livedsk]\n"
    "       qbmodel dump FILE [--program bootdesk|livedsk]\n"
    "       qbmodel check FILE... [--program bootdesk|livedsk]\n"
    "       qbmodel stream FILE [--program bootdesk|livedsk] [--hex]\n"
    "Without --program, a file named *.STE is a LIVEDSK model file, any other a BOOTDESK one.\n";

// Prints the usage text to stderr; the usage-error status.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "qbmodel: %s\n", problem);
  std::fputs(kUsageText, stderr);
  return qb::tool::kUsage;
}

// Splits options from file names; false on an unknown or incomplete option.
bool ParseArgs(int argc, char** argv, qb::tool::Args& a, std::string& problem) {
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--hex") {
      a.hex = true;
    } else if (arg == "--program" || arg.rfind("--program=", 0) == 0) {
      std::string value = arg == "--program" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(10);
      if (value == "bootdesk") {
        a.program = qb::ProgramKind::Bootdesk;
      } else if (value == "livedsk") {
        a.program = qb::ProgramKind::Livedsk;
      } else {
        problem = "--program takes bootdesk or livedsk";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option " + arg;
      return false;
    } else {
      a.files.push_back(arg);
    }
  }
  return true;
}

}  // namespace

// Dispatches to the subcommand.
int main(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h") {
    std::fputs(kUsageText, stdout);
    return qb::tool::kOk;
  }
  if (cmd == "--version") {
    std::printf("qbmodel %s\n", QB_VERSION);
    return qb::tool::kOk;
  }
  qb::tool::Args a;
  std::string problem;
  if (!ParseArgs(argc, argv, a, problem)) return Usage(problem.c_str());
  size_t n = a.files.size();
  if (a.hex && cmd != "stream") return Usage("--hex belongs to stream");
  if (cmd == "build")
    return n == 2 ? qb::tool::BuildCommand(a) : Usage("build takes SOURCE and OUTPUT");
  if (cmd == "dump") return n == 1 ? qb::tool::DumpCommand(a) : Usage("dump takes one FILE");
  if (cmd == "check") return n >= 1 ? qb::tool::CheckCommand(a) : Usage("check takes FILE...");
  if (cmd == "stream") return n == 1 ? qb::tool::StreamCommand(a) : Usage("stream takes one FILE");
  return Usage(("unknown command " + cmd).c_str());
}
