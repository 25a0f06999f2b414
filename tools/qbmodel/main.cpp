// qbmodel: builds model files from readable sources, turns them back into
// sources, checks them, shows and sets their settings, and shows or sends the
// command stream they send.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/qbmodel/commands.h"

namespace {

const char kUsageText[] =
    "usage: qbmodel build SOURCE.toml OUTPUT [--force] [--program bootdesk|livedsk]\n"
    "       qbmodel dump FILE [--program bootdesk|livedsk]\n"
    "       qbmodel check FILE... [--program bootdesk|livedsk]\n"
    "       qbmodel stream FILE [--hex | -o OUT] [--program bootdesk|livedsk]\n"
    "       qbmodel show FILE [--all] [--program bootdesk|livedsk]\n"
    "       qbmodel set FILE [--defaults] [ITEM=VALUE...] [--program bootdesk|livedsk]\n"
    "       qbmodel send FILE --port PORT [--port PORT...] [--program bootdesk|livedsk]\n"
    "       qbmodel --help | --version\n";

const char kHelpText[] =
    "\n"
    "Commands:\n"
    "  build   compile a source into a model file. A file that breaks a rule of the\n"
    "          format is not written (status 1, every problem listed) unless --force.\n"
    "  dump    print a source that builds back to exactly the same bytes.\n"
    "  check   list every broken rule with its byte offset (5 of a kind, then a count),\n"
    "          warn about what will surprise on screen (names never or not listed,\n"
    "          control bytes, a Chinese character cut at the help line's wrap, a mode\n"
    "          name over 11 bytes), and end with a one-line summary.\n"
    "  stream  the bytes a send writes. Raw bytes never go to a terminal: use --hex\n"
    "          (hex pairs, 16 to a line), -o OUT, or a redirection.\n"
    "  show    the settings along the current chain, one per line: the item's name,\n"
    "          then its values with the current one marked '*'. Names with blanks,\n"
    "          quotes, ':' or '=' are quoted. --all adds the items off the chain, on\n"
    "          lines that begin with '# '.\n"
    "  set     set current values, in the order given, so that a value that brings\n"
    "          an item onto the chain can be followed by that item. ITEM and VALUE\n"
    "          are display names (UTF-8) or 1-based positions: ITEM counts along the\n"
    "          chain as it stands at that assignment, VALUE among the item's values;\n"
    "          a name that matches wins over a position. --defaults first resets\n"
    "          every item to its default, as F3 does. Nothing is written unless every\n"
    "          assignment matched; only current values change, and the file is\n"
    "          replaced atomically.\n"
    "  send    send the stream to each PORT, as the programs' send does, and print\n"
    "          \"PORT: sent N bytes\" or \"PORT: failed: why\" for each. PORT is LPT1-3 or\n"
    "          COM1-7 from the port table, or a parallel-port target written as in\n"
    "          the table: socket://HOST:PORT, file:PATH, cups:QUEUE, /dev/...\n"
    "          Status 0 only when every port received the whole stream.\n"
    "\n"
    "Without --program, a file named *.STE is a LIVEDSK model file, any other a BOOTDESK\n"
    "one. Status: 0 done, 1 failed (a message on stderr), 2 wrong usage.\n";

// Prints the usage text to stderr; the usage-error status.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "qbmodel: %s\n", problem);
  std::fputs(kUsageText, stderr);
  return qb::tool::kUsage;
}

// The value of an option given as "--opt VALUE" or "--opt=VALUE"; false when absent.
bool OptionValue(int argc, char** argv, int& i, const std::string& name, std::string& value) {
  std::string arg = argv[i];
  if (arg == name) {
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
  }
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Splits options from file names; false on an unknown or incomplete option.
// After "--" every argument is a file name or an assignment.
bool ParseArgs(int argc, char** argv, qb::tool::Args& a, std::string& problem) {
  bool optionsEnd = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i], value;
    bool named = arg.rfind("--program", 0) == 0 || arg.rfind("--port", 0) == 0 || arg == "-o";
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      a.files.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--hex") {
      a.hex = true;
    } else if (arg == "--force") {
      a.force = true;
    } else if (arg == "--all") {
      a.all = true;
    } else if (arg == "--defaults") {
      a.defaults = true;
    } else if (OptionValue(argc, argv, i, "--program", value)) {
      if (value == "bootdesk") {
        a.program = qb::ProgramKind::Bootdesk;
      } else if (value == "livedsk") {
        a.program = qb::ProgramKind::Livedsk;
      } else {
        problem = "--program takes bootdesk or livedsk";
        return false;
      }
    } else if (OptionValue(argc, argv, i, "--port", value)) {
      a.ports.push_back(value);
    } else if (OptionValue(argc, argv, i, "-o", value)) {
      a.outFile = value;
    } else {
      problem = named ? arg + " needs a value" : "unknown option " + arg;
      return false;
    }
  }
  return true;
}

// An option given to a command it does not belong to; null when all fit.
const char* MisplacedOption(const std::string& cmd, const qb::tool::Args& a) {
  if ((a.hex || !a.outFile.empty()) && cmd != "stream") return "--hex and -o belong to stream";
  if (a.hex && !a.outFile.empty()) return "stream takes --hex or -o, not both";
  if (a.force && cmd != "build") return "--force belongs to build";
  if (a.all && cmd != "show") return "--all belongs to show";
  if (a.defaults && cmd != "set") return "--defaults belongs to set";
  if (!a.ports.empty() && cmd != "send") return "--port belongs to send";
  return nullptr;
}

}  // namespace

// Dispatches to the subcommand.
int main(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h") {
    std::fputs(kUsageText, stdout);
    std::fputs(kHelpText, stdout);
    return qb::tool::kOk;
  }
  if (cmd == "--version") {
    std::printf("qbmodel %s\n", QB_VERSION);
    return qb::tool::kOk;
  }
  qb::tool::Args a;
  std::string problem;
  if (!ParseArgs(argc, argv, a, problem)) return Usage(problem.c_str());
  if (const char* misplaced = MisplacedOption(cmd, a)) return Usage(misplaced);
  size_t n = a.files.size();
  if (cmd == "build")
    return n == 2 ? qb::tool::BuildCommand(a) : Usage("build takes SOURCE and OUTPUT");
  if (cmd == "dump") return n == 1 ? qb::tool::DumpCommand(a) : Usage("dump takes one FILE");
  if (cmd == "check") return n >= 1 ? qb::tool::CheckCommand(a) : Usage("check takes FILE...");
  if (cmd == "stream") return n == 1 ? qb::tool::StreamCommand(a) : Usage("stream takes one FILE");
  if (cmd == "show") return n == 1 ? qb::tool::ShowCommand(a) : Usage("show takes one FILE");
  if (cmd == "set") {
    if (n == 0) return Usage("set takes FILE and ITEM=VALUE...");
    if (n == 1 && !a.defaults) return Usage("set needs --defaults or an ITEM=VALUE");
    return qb::tool::SetCommand(a);
  }
  if (cmd == "send") {
    if (n != 1) return Usage("send takes one FILE");
    return a.ports.empty() ? Usage("send needs --port PORT") : qb::tool::SendCommand(a);
  }
  return Usage(("unknown command " + cmd).c_str());
}
