// The --help text, built from the program's rules so that the model-file
// patterns, the last-selection file and the program's own keys are the ones
// the program really uses.
#include "app/help_text.h"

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

}  // namespace

// The usage line of the program.
std::string UsageLine(const ProgramRules& rules) {
  return std::string("Usage: ") + rules.commandName + " [--help | --version | --ports]\n";
}

// The whole --help text.
std::string HelpText(const ProgramRules& rules) {
  std::string name = rules.commandName;
  std::string t = UsageLine(rules);
  t += "\nQuillarbridge " + name + ": changes a printer's " + rules.purpose +
       " from the PC.\nStart it in the folder that holds the model files.\n\n";
  t += "Options:\n"
       "  -h, --help     this text\n"
       "  --version      the version\n"
       "  --ports        what each port name stands for, and its state now\n\n";
  t += "Keys on the settings screen:\n"
       "  arrows         move over the settings      PgUp, PgDn  the other page\n"
       "  Enter          open the value list         Esc         close it\n"
       "  F1             send the settings to the printer\n"
       "  F2             quit                        F3          every setting to its default\n"
       "  F4             the next interface          F10         back to the previous list\n";
  t += rules.ownKeysHelp;
  t += "  Alt+1 ... Alt+0 stand for F1 ... F10 on terminals that keep those keys.\n\n";
  t += "Files, in the current directory:\n"
       "  " +
       PatternList(rules) +
       "   the model files (names in 8.3 form, any letter case)\n"
       "  " +
       std::string(rules.selectionFile) +
       "      the last model chosen; delete it to start at the printer list\n";
  if (rules.offersDataFile)
    t += "  SUBDIR/NAME._PR  data files written with F1 on the interface \"文件\"\n";
  t += "\nPorts: $XDG_CONFIG_HOME/quillarbridge/ports (default ~/.config/quillarbridge/ports),\n"
       "else /etc/quillarbridge/ports, else the printer and serial devices found.\n\n";
  t += "Terminal: at least 80 x 24, a locale that can show Chinese (UTF-8, GB18030,\n"
       "GBK or GB2312; C and POSIX are taken as C.UTF-8).\n\n";
  t += "Exit status: 0 normal end; 1 an error ended the run (a line on standard error\n"
       "says what failed); 2 a wrong option.\n";
  return t;
}

}  // namespace qb
