// The --help text, built from the program's rules so that the model-file
// patterns, the last-selection file and the keys are the ones the program
// really uses: the key lines are the help lines of the key bindings.
#include "app/help_text.h"

#include <algorithm>
#include <vector>

#include "console/legend.h"
#include "console/terminal.h"

namespace qb {

namespace {

constexpr size_t kKeyWidth = 15;       // the key column
constexpr size_t kTextWidth = 28;      // a text column that a second key may follow
constexpr size_t kRightKeyWidth = 12;  // the second key's column
constexpr size_t kGap = 2;             // blanks a column keeps before the next one

// Where --help lists a common key: the cursor keys, the page keys, Enter,
// Esc (of the value list), then the others in the order of their table.
int KeyRank(uint16_t key) {
  switch (key) {
    case key::Up:
    case key::Down:
    case key::Left:
    case key::Right:
      return 0;
    case key::PgUp:
    case key::PgDn:
      return 1;
    case key::Enter:
      return 2;
    case key::Esc:
      return 3;
  }
  return 4;
}

// The bindings of a table that have a --help line.
void AddHelpLines(KeyTable table, std::vector<const KeyBinding*>& out) {
  for (const KeyBinding& b : table)
    if (b.show.help.text != nullptr) out.push_back(&b);
}

// A text padded with blanks to a width.
std::string Padded(std::string_view text, size_t width) {
  std::string s(text);
  s.resize(std::max(s.size(), width), ' ');
  return s;
}

// True when a line fits in a column that leaves room before the next one.
bool FitsColumn(std::string_view text, size_t width) {
  return text.size() + kGap <= width && text.find('\n') == std::string_view::npos;
}

// The help lines laid out two to a line where both are short; a text's
// second line is indented to the text column.
std::string LayOut(const std::vector<const KeyBinding*>& lines) {
  std::string out;
  const std::string indent(kGap + kKeyWidth, ' ');
  for (size_t i = 0; i < lines.size(); ++i) {
    const HelpLine& h = lines[i]->show.help;
    std::string text = h.text;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      text.insert(at + 1, indent);
    out += std::string(kGap, ' ') + Padded(h.keys, kKeyWidth);
    const HelpLine* next = i + 1 < lines.size() ? &lines[i + 1]->show.help : nullptr;
    if (next != nullptr && FitsColumn(h.text, kTextWidth) &&
        FitsColumn(next->keys, kRightKeyWidth) && FitsColumn(next->text, SIZE_MAX)) {
      out += Padded(text, kTextWidth) + Padded(next->keys, kRightKeyWidth) + next->text;
      ++i;
    } else {
      out += text;
    }
    out += '\n';
  }
  return out;
}

// The common keys in their order, then the program's own and its modes' keys.
std::string KeyHelp(const ProgramRules& rules) {
  std::vector<const KeyBinding*> common, own;
  AddHelpLines(rules.keys.shared(), common);
  AddHelpLines(PickListKeys(), common);
  std::stable_sort(common.begin(), common.end(), [](const KeyBinding* a, const KeyBinding* b) {
    return KeyRank(a->key) < KeyRank(b->key);
  });
  AddHelpLines(rules.keys.own, own);
  for (const ScreenMode* mode : rules.keys.modes) AddHelpLines(mode->keys, own);
  return LayOut(common) + LayOut(own);
}

// The model-file patterns as one text: "*.STA and *.GAP".
std::string PatternList(const ProgramRules& rules) {
  std::string text;
  std::span<const char* const> patterns = rules.files.modelPatterns;
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) text += i + 1 < patterns.size() ? ", " : " and ";
    text += patterns[i];
  }
  return text;
}

}  // namespace

// The usage line of the program.
std::string UsageLine(const ProgramRules& rules) {
  return std::string("Usage: ") + rules.texts.commandName + " [--help | --version | --ports]\n";
}

// The whole --help text.
std::string HelpText(const ProgramRules& rules) {
  std::string name = rules.texts.commandName;
  std::string t = UsageLine(rules);
  t += "\nQuillarbridge " + name + ": changes a printer's " + rules.texts.purpose +
       " from the PC.\nStart it in the folder that holds the model files.\n\n";
  t += "Options:\n"
       "  -h, --help     this text\n"
       "  --version      the version\n"
       "  --ports        what each port name stands for, and its state now\n\n";
  t += "Keys on the settings screen:\n";
  t += KeyHelp(rules);
  t += "  Alt+1 ... Alt+0 stand for F1 ... F10 on terminals that keep those keys.\n\n";
  t += "Files, in the current directory:\n"
       "  " +
       PatternList(rules) +
       "   the model files (names in 8.3 form, any letter case)\n"
       "  " +
       std::string(rules.files.selectionFile) +
       "      the last model chosen; delete it to start at the printer list\n";
  if (rules.files.offersDataFile)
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
