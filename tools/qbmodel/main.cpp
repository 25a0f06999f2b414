// qbmodel: builds model files from readable sources, turns them back into
// sources, checks them, shows and sets their settings, and shows or sends the
// command stream they send.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/qbmodel/commands.h"

namespace {

// Printed alone on stderr after a usage error, and on stdout ahead of kHelpText for --help. It is
// fixed text that nothing checks against the parser, so a new option has to be added here as well
// as in ParseArgs and the MisplacedOption checks.
const char kUsageText[] =
    "usage: qbmodel build SOURCE.toml OUTPUT [--force] [--program bootdesk|livedsk]\n"
    "       qbmodel build --check SOURCE.toml [--program bootdesk|livedsk]\n"
    "       qbmodel dump FILE [--program bootdesk|livedsk]\n"
    "       qbmodel check FILE... [--program bootdesk|livedsk]\n"
    "       qbmodel stream FILE [--hex | -o OUT] [--program bootdesk|livedsk]\n"
    "       qbmodel show FILE [--all] [--changed] [--profile | --json]\n"
    "       qbmodel set FILE [--defaults] [ITEM=VALUE...] [--program bootdesk|livedsk]\n"
    "       qbmodel send FILE --port PORT [--port PORT...] [--jobs N] [--json]\n"
    "       qbmodel apply FILE [ITEM=VALUE...] [--from PROFILE] [--defaults]\n"
    "                     --port PORT... [--force] [--check] [--jobs N] [--json]\n"
    "       qbmodel diff A B [--json] [--program bootdesk|livedsk]\n"
    "       qbmodel ports [--json]\n"
    "       qbmodel --help | --version\n";

// Follows kUsageText directly in the --help output, so it opens with a line break to leave a blank
// line between the two. Usage errors leave it out.
const char kHelpText[] =
    "\n"
    "Commands:\n"
    "  build   compile a source into a model file. A file that breaks a rule of the\n"
    "          format is not written (status 1, every problem listed) unless --force.\n"
    "          --check builds the source and checks the result, writing nothing:\n"
    "          status 0 when it would be written without --force.\n"
    "  dump    print a source that builds back to exactly the same bytes.\n"
    "  check   list every broken rule with its byte offset (5 of a kind, then a count),\n"
    "          warn about what will surprise on screen (names never or not listed,\n"
    "          control bytes, a mode name over 11 bytes), and end with a one-line\n"
    "          summary. A model source or other text file is named as such, with\n"
    "          the command to use.\n"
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
    "          a name that matches wins over a position, and a name that several\n"
    "          share is refused with their positions. --defaults first resets\n"
    "          every item to its default, as F3 does. Nothing is written unless every\n"
    "          assignment matched; only current values change, and the file is\n"
    "          replaced atomically.\n"
    "  send    send the stream to each PORT, as the programs' send does, and print\n"
    "          \"PORT: sent N bytes\" or \"PORT: failed: why\" for each. PORT is LPT1-3 or\n"
    "          COM1-7 from the port table, or a parallel-port target written as in\n"
    "          the table: socket://HOST:PORT, file:PATH, cups:QUEUE, /dev/...\n"
    "          Status 0 only when every port received the whole stream. --jobs N\n"
    "          sends to N ports at once (default 4).\n"
    "  apply   set as set does (--from PROFILE first, then ITEM=VALUE...); when the\n"
    "          values differ from those stored (or --force) send to every PORT, then\n"
    "          save the file only when every port received the whole stream. Says\n"
    "          \"unchanged\" and sends nothing otherwise; --check says what would\n"
    "          change, and changes and sends nothing. Status 1 when a send or the\n"
    "          save failed.\n"
    "  show --changed lists only the items off their defaults; show --profile\n"
    "          writes the chain as a profile (TOML) that apply --from takes back.\n"
    "  diff    the items whose current values differ between two model files of one\n"
    "          printer and mode, or a model file and a profile (*.toml): status 0 the\n"
    "          same, 1 different, 2 trouble.\n"
    "  ports   what each port name stands for and its state now.\n"
    "  --json  one JSON object for scripts (show, apply, send, diff, ports).\n"
    "Commands that read a model file take --program bootdesk|livedsk.\n"
    "\n"
    "Without --program, a file named *.STE is a LIVEDSK model file, any other a BOOTDESK\n"
    "one. Status: 0 done, 1 failed (a message on stderr), 2 wrong usage.\n";

// Prints the usage text to stderr; the usage-error status.
int Usage(const char* problem) {
  // A null problem means there is nothing to complain about beyond the missing command, so only
  // the usage text appears.
  if (problem) std::fprintf(stderr, "qbmodel: %s\n", problem);
  std::fputs(kUsageText, stderr);
  // Returning the status lets callers write "return Usage(...)" wherever they would otherwise
  // return a command's result.
  return qb::tool::kUsage;
}

// The value of an option given as "--opt VALUE" or "--opt=VALUE"; false when absent.
bool OptionValue(int argc, char** argv, int& i, const std::string& name, std::string& value) {
  // The caller's index i moves only in the two-argument form, so that the loop in ParseArgs does
  // not meet the value again as an argument of its own.
  std::string arg = argv[i];
  if (arg == name) {
    // An option standing last has no value. This gives the same false as a different option would,
    // and ParseArgs tells the two apart later through its named flag.
    if (i + 1 >= argc) return false;
    // The next argument is taken whatever it looks like: "--from --json" makes "--json" the value
    // of --from and does not set the json flag.
    value = argv[++i];
    return true;
  }
  // The "=" is part of the prefix compared, so a longer option name that merely starts the same
  // does not match. "--jobs=8" gives "8", and "--jobs=" gives an empty value and still returns
  // true.
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

// The flags of apply, diff, ports and the views of show and send; false for any other.
bool NewCommandFlag(const std::string& arg, qb::tool::Args& a) {
  // Picks the field to set by address, with null for an argument that is none of these flags.
  // ParseArgs relies on the false that follows from null to go on trying the options that take
  // values.
  bool* flag = arg == "--json"      ? &a.json
               : arg == "--changed" ? &a.changed
               : arg == "--profile" ? &a.profile
               : arg == "--check"   ? &a.checkOnly
                                    : nullptr;
  if (flag) *flag = true;
  return flag != nullptr;
}

// A --jobs count: 1 to 256.
bool ParseJobs(const std::string& text, int& jobs) {
  // Checking for digits alone and at most three of them comes before std::stoi, which throws on
  // text without a number or on overflow. Signs, blanks and "1000" stop here; the largest text
  // that gets through is "999".
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // The count is stored before its range is checked, so "0" or "300" leaves its value in jobs even
  // though the result is false. The caller must drop the arguments on false, as ParseArgs does by
  // failing.
  jobs = std::stoi(text);
  return jobs >= 1 && jobs <= 256;
}

// Splits options from file names; false on an unknown or incomplete option.
// After "--" every argument is a file name or an assignment.
bool ParseArgs(int argc, char** argv, qb::tool::Args& a, std::string& problem) {
  bool optionsEnd = false;
  // Starts at 2 because argv[0] is the program and argv[1] the command, which Dispatch has already
  // read.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i], value;
    // Used only in the last branch. A value option standing last on the line fails each
    // OptionValue call and ends up there, where this flag turns "unknown option --jobs" into
    // "--jobs needs a value".
    bool named = arg.rfind("--program", 0) == 0 || arg.rfind("--port", 0) == 0 || arg == "-o" ||
                 arg.rfind("--from", 0) == 0 || arg.rfind("--jobs", 0) == 0;
    // This test has to come first: once "--" was seen, even arguments with a leading dash are
    // names, so "dump -- -x.bin" gives the one file "-x.bin". A lone "-" and an empty argument
    // also count as names, and the size test keeps them from the option branches.
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      a.files.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--hex") {
      a.hex = true;
    } else if (arg == "--force") {
      a.force = true;
    } else if (arg == "--check") {
      a.checkOnly = true;
    } else if (arg == "--all") {
      a.all = true;
    } else if (arg == "--defaults") {
      a.defaults = true;
    } else if (NewCommandFlag(arg, a)) {
    } else if (OptionValue(argc, argv, i, "--from", value)) {
      a.from = value;
    } else if (OptionValue(argc, argv, i, "--jobs", value)) {
      // A repeated --jobs, --program, --from or -o keeps its last value, whereas each --port adds
      // to the list.
      if (!ParseJobs(value, a.jobs)) {
        problem = "--jobs takes a number from 1 to 256";
        return false;
      }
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
      // Ports collect in the order given: "send F --port LPT1 --port=COM2" leaves F in files and
      // LPT1, COM2 in ports.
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

// The same for the options of apply, diff, ports and the views of show and send.
const char* MisplacedNewOption(const std::string& cmd, const qb::tool::Args& a) {
  bool sends = cmd == "send" || cmd == "apply";
  // The first conflict found is the one reported, so the order of these tests decides which
  // message a user with several misplaced options sees.
  if (a.json && !sends && cmd != "show" && cmd != "diff" && cmd != "ports")
    return "--json belongs to show, send, apply, diff and ports";
  if ((a.changed || a.profile) && cmd != "show") return "--changed and --profile belong to show";
  // Only show gets this far with --profile set, because the test above has turned away the other
  // commands. --changed may be combined with either output form.
  if (a.profile && (a.json || a.all)) return "show --profile takes neither --json nor --all";
  if (!a.from.empty() && cmd != "apply") return "--from belongs to apply";
  // Zero stands for "not given". ParseJobs refuses 0, so a count the user typed is nonzero here.
  if (a.jobs && !sends) return "--jobs belongs to send and apply";
  // Tests whether a program was named at all, not which one.
  if (a.program && cmd == "ports") return "--program does not belong to ports";
  return nullptr;
}

// An option given to a command it does not belong to; null when all fit.
const char* MisplacedOption(const std::string& cmd, const qb::tool::Args& a) {
  // An empty outFile means that -o was not given, here and in the next test.
  if ((a.hex || !a.outFile.empty()) && cmd != "stream") return "--hex and -o belong to stream";
  if (a.hex && !a.outFile.empty()) return "stream takes --hex or -o, not both";
  if (a.force && cmd != "build" && cmd != "apply") return "--force belongs to build and apply";
  if (a.checkOnly && cmd != "build" && cmd != "apply") return "--check belongs to build and apply";
  // Limited to build, since apply accepts --check and --force together.
  if (a.checkOnly && a.force && cmd == "build") return "build takes --check or --force, not both";
  if (a.all && cmd != "show") return "--all belongs to show";
  if (a.defaults && cmd != "set" && cmd != "apply") return "--defaults belongs to set and apply";
  if (!a.ports.empty() && cmd != "send" && cmd != "apply")
    return "--port belongs to send and apply";
  if (const char* misplaced = MisplacedNewOption(cmd, a)) return misplaced;
  return nullptr;
}

// True when all that was written to standard output reached it; else says
// so on stderr (a full disk or a closed pipe must not pass for done).
bool OutputWritten() {
  // Cleared so that the reason printed below comes from this flush and not from some earlier call.
  errno = 0;
  bool flushed = std::fflush(stdout) == 0;
  // Both tests are needed: an earlier write may have failed and set the stream's error flag while
  // the final flush, with nothing left to write, succeeds. By then errno no longer tells the
  // reason, hence the general wording for that case.
  if (flushed && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "qbmodel: standard output: %s\n",
               flushed ? "a write failed" : std::strerror(errno));
  return false;
}

// Dispatches to the subcommand.
int Dispatch(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  std::string cmd = argv[1];
  // Recognized only in the command's place. After a command, as in "build --help", ParseArgs
  // refuses it as an unknown option.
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
  // Runs before the command name itself is checked, so an unknown command given with --hex is told
  // about --hex and not about its name.
  if (const char* misplaced = MisplacedOption(cmd, a)) return Usage(misplaced);
  // Counts all arguments that are not options, so for set and apply the ITEM=VALUE assignments are
  // included along with the model file.
  size_t n = a.files.size();
  // Must precede the plain build test, which would demand the OUTPUT that a check does not have.
  if (cmd == "build" && a.checkOnly)
    return n == 1 ? qb::tool::BuildCommand(a) : Usage("build --check takes one SOURCE");
  if (cmd == "build")
    return n == 2 ? qb::tool::BuildCommand(a) : Usage("build takes SOURCE and OUTPUT");
  if (cmd == "dump") return n == 1 ? qb::tool::DumpCommand(a) : Usage("dump takes one FILE");
  if (cmd == "check") return n >= 1 ? qb::tool::CheckCommand(a) : Usage("check takes FILE...");
  if (cmd == "stream") return n == 1 ? qb::tool::StreamCommand(a) : Usage("stream takes one FILE");
  if (cmd == "show") return n == 1 ? qb::tool::ShowCommand(a) : Usage("show takes one FILE");
  if (cmd == "set") {
    if (n == 0) return Usage("set takes FILE and ITEM=VALUE...");
    // One argument is the FILE alone, which leaves nothing to set unless --defaults supplies the
    // change.
    if (n == 1 && !a.defaults) return Usage("set needs --defaults or an ITEM=VALUE");
    return qb::tool::SetCommand(a);
  }
  if (cmd == "send") {
    if (n != 1) return Usage("send takes one FILE");
    return a.ports.empty() ? Usage("send needs --port PORT") : qb::tool::SendCommand(a);
  }
  if (cmd == "apply") {
    // Unlike set, apply is let through with the FILE alone: the values may come from --from or
    // --defaults, and --force sends without a change.
    if (n == 0) return Usage("apply takes FILE and ITEM=VALUE...");
    return a.ports.empty() ? Usage("apply needs --port PORT") : qb::tool::ApplyCommand(a);
  }
  if (cmd == "diff") return n == 2 ? qb::tool::DiffCommand(a) : Usage("diff takes A and B");
  if (cmd == "ports") return n == 0 ? qb::tool::PortsCommand(a) : Usage("ports takes no file");
  // The joined string is a temporary that lives until the whole return expression is evaluated, so
  // its c_str() stays valid while Usage prints it.
  return Usage(("unknown command " + cmd).c_str());
}

}  // namespace

// The subcommand's status, or 1 when its output did not reach standard output.
int main(int argc, char** argv) {
  int status = Dispatch(argc, argv);
  // OutputWritten stands first so that the flush and its message happen whatever the status. Only
  // a status of kOk is replaced; a command that already reports something else, such as a usage
  // error, keeps its own.
  if (!OutputWritten() && status == qb::tool::kOk) return qb::tool::kFailed;
  return status;
}
