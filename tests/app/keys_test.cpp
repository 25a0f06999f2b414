// The keys as the tables describe them: --help's key lines, the manual
// pages' KEYS sections checked against the tables, texts that the screens
// can show, and a program key that appears in the legend, --help and the
// overlay from its own binding alone.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/help_text.h"
#include "bootdesk/gap_mode.h"
#include "console/key_overlay.h"
#include "console/legend.h"
#include "console/terminal.h"
#include "model/gb2312.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using qbtest::Rig;

namespace {

// Every table a program's keys come from, shared and value-list keys included.
std::vector<KeyTable> TablesOf(const ProgramRules& rules) {
  std::vector<KeyTable> tables = {rules.keys.shared(), PickListKeys(), rules.keys.own};
  for (const ScreenMode* mode : rules.keys.modes) tables.push_back(mode->keys);
  return tables;
}

// The key section of --help: from its heading to the blank line after it.
std::string KeySection(const std::string& help) {
  size_t from = help.find("Keys on the settings screen:\n");
  size_t to = help.find("\n\n", from);
  return help.substr(from, to - from + 1);
}

// The tags of a manual page's KEYS section (".TP" then ".B"/".BR" lines),
// split into key names, troff fonts and quotes removed.
std::set<std::string> ManKeyNames(const std::string& page) {
  std::ifstream in(std::string(QB_SOURCE_DIR) + "/packaging/man/" + page);
  std::set<std::string> names;
  std::string line;
  bool keys = false, tag = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) keys = line == ".SH KEYS";
    if (!keys) continue;
    if (tag && (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0)) {
      std::string text = line.substr(line.find(' ') + 1), plain;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\\fR") == 0 || text.compare(i, 3, "\\fB") == 0) {
          i += 2;
        } else if (text[i] == '"' || text[i] == ',') {
          plain += ' ';
        } else {
          plain += text[i];
        }
      }
      std::istringstream words(plain);
      for (std::string w; words >> w;) names.insert(w);
    }
    tag = line.rfind(".TP", 0) == 0;
  }
  return names;
}

// The English name a manual page gives a key.
std::string ManName(uint16_t key) {
  static const std::map<uint16_t, std::string> kNames = {
      {key::Up, "Up"},       {key::Down, "Down"}, {key::Left, "Left"},
      {key::Right, "Right"}, {key::PgUp, "PgUp"}, {key::PgDn, "PgDn"},
      {key::Enter, "Enter"}, {key::Esc, "Esc"},   {key::Question, "?"}};
  if (key >= key::F1 && key <= key::F10 && (key & 0xFF) == 0)
    return "F" + std::to_string(((key - key::F1) >> 8) + 1);
  auto it = kNames.find(key);
  return it == kNames.end() ? "(no name for key " + std::to_string(key) + ")" : it->second;
}

}  // namespace

// --help's key lines, laid out from the tables: two short ones to a line, the
// common keys (cursor, page keys, Enter, Esc, then in table order), then the program's own and its
// modes' keys.
TEST(KeyHelp, KeyLinesOfBothPrograms) {
  const std::string common =
      "Keys on the settings screen:\n"
      "  arrows         move over the settings      PgUp, PgDn  the other page\n"
      "  Enter          open the value list         Esc         close it\n"
      "  F1             send the settings to the printer\n"
      "  F2             quit                        F3          every setting to its default\n"
      "  F4             the next interface          F10         back to the previous list\n"
      "  ?              show these keys and what they do\n";
  EXPECT_EQ(KeySection(HelpText(qbtest::RulesOf(ProgramKind::Bootdesk))),
            common +
                "  F5             print the adjustment pattern of a setting (gap-setting models;\n"
                "                 F1 then sends and goes back to the mode list)\n"
                "  Alt+1 ... Alt+0 stand for F1 ... F10 on terminals that keep those keys.\n");
  EXPECT_EQ(KeySection(HelpText(qbtest::RulesOf(ProgramKind::Livedsk))),
            common +
                "  F1             on the interface \"文件\": write the settings into a data file\n"
                "  F5             eject a page (one form feed)\n"
                "  Alt+1 ... Alt+0 stand for F1 ... F10 on terminals that keep those keys.\n");
}

// The files section of --help names each program's model-file patterns, its
// SelectionFile and, for LIVEDSK alone, the data files.
TEST(KeyHelp, FilesSectionOfEachProgram) {
  std::string boot = HelpText(qbtest::RulesOf(ProgramKind::Bootdesk));
  std::string live = HelpText(qbtest::RulesOf(ProgramKind::Livedsk));
  EXPECT_NE(boot.find("\n  *.STA and *.GAP   the model files"), std::string::npos);
  EXPECT_NE(boot.find("\n  BOOTDESK.DEF      the last model chosen"), std::string::npos);
  EXPECT_EQ(boot.find("._PR"), std::string::npos);
  EXPECT_NE(live.find("\n  *.STE   the model files"), std::string::npos);
  EXPECT_NE(live.find("\n  LIVEDSK.DEF      the last model chosen"), std::string::npos);
  EXPECT_NE(live.find("\n  SUBDIR/NAME._PR  data files"), std::string::npos);
}

// Every key that a table binds to an action or describes in --help has its
// line in --help and a tag in the program's manual page, "?" among them.
TEST(KeyHelp, EveryKeyIsInHelpAndInTheManualPage) {
  for (ProgramKind kind : {ProgramKind::Bootdesk, ProgramKind::Livedsk}) {
    const ProgramRules& rules = qbtest::RulesOf(kind);
    std::string help = KeySection(HelpText(rules));
    std::set<std::string> man = ManKeyNames(std::string(rules.texts.commandName) + ".1");
    ASSERT_FALSE(man.empty()) << rules.texts.commandName;
    for (KeyTable table : TablesOf(rules)) {
      for (const KeyBinding& b : table) {
        const HelpLine& h = b.show.help;
        if (h.text != nullptr) {
          EXPECT_NE(help.find(std::string("  ") + h.keys), std::string::npos) << h.keys;
          std::string first(h.text, std::string_view(h.text).find('\n') == std::string_view::npos
                                        ? std::string_view(h.text).size()
                                        : std::string_view(h.text).find('\n'));
          EXPECT_NE(help.find(first), std::string::npos) << h.text;
        }
        if (h.text != nullptr || b.action != nullptr) {
          EXPECT_TRUE(man.count(ManName(b.key)))
              << rules.texts.commandName << " " << ManName(b.key);
        }
      }
    }
    EXPECT_TRUE(man.count("?")) << rules.texts.commandName;
  }
}

// Every label and overlay text can be shown (GB2312), every overlay key name
// fits its column and every text its line of the box in 80 columns, and no
// mode has more keys than the box holds on the grid rows.
TEST(KeyHelp, TextsFitTheScreens) {
  for (ProgramKind kind : {ProgramKind::Bootdesk, ProgramKind::Livedsk}) {
    const ProgramRules& rules = qbtest::RulesOf(kind);
    for (KeyTable table : TablesOf(rules)) {
      for (const KeyBinding& b : table) {
        std::string gb;
        for (const char* text : {b.show.label, b.show.overlay.keys, b.show.overlay.text}) {
          if (text == nullptr) continue;
          EXPECT_TRUE(Utf8ToGb2312(text, gb)) << text;
        }
        if (b.show.overlay.keys != nullptr) {
          ASSERT_TRUE(Utf8ToGb2312(b.show.overlay.keys, gb));
          EXPECT_LE(gb.size(), 9u) << b.show.overlay.keys;
        }
        if (b.show.overlay.text != nullptr) {
          ASSERT_TRUE(Utf8ToGb2312(b.show.overlay.text, gb));
          EXPECT_LE(gb.size(), 80u - 2 - 4 - 10) << b.show.overlay.text;
        }
      }
    }
    std::vector<const ScreenMode*> modes = {&kCommandMode};
    modes.insert(modes.end(), rules.keys.modes.begin(), rules.keys.modes.end());
    for (const ScreenMode* mode : modes) {
      Rig r(kind);
      r.Load(qbtest::Chain(40));
      r.p.screen.LastItemIndex = 40;  // the page keys too
      r.p.screen.mode = mode;
      EXPECT_LE(OverlayLines(r.p).size(), 12u) << rules.texts.commandName;
    }
  }
}

namespace {

// A program key of a test program.
void NoAction(Program&) {}

const KeyBinding kExtraKeys[] = {
    {key::F1 + 0x0500,  // F6
     NoAction,
     {.label = "测试",
      .place = {23, 66, 68, 69},
      .help = {"F6", "a key of its own"},
      .overlay = {nullptr, "测试键"}}},
};

}  // namespace

// A key that only a program's own table describes shows in the legend at its
// place, in --help among the program's keys and in the overlay.
TEST(KeyHelp, AProgramKeyFromItsOwnBindingAlone) {
  ProgramRules rules = qbtest::RulesOf(ProgramKind::Bootdesk);
  rules.keys.own = kExtraKeys;
  EXPECT_NE(KeySection(HelpText(rules)).find("  F6             a key of its own\n"),
            std::string::npos);
  FakeConsole con;
  qbtest::TempDir dir;
  HostFiles files(dir.path());
  FakePorts ports;
  Platform platform{con, files, ports};
  Program p(platform, rules);
  DrawLegend(p);
  EXPECT_EQ(Gb2312ToUtf8(con.Screen().RowBytes(23).substr(65, 7)), "F6:测试");
  std::vector<OverlayLine> lines = OverlayLines(p);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().keys, "F6");
  EXPECT_EQ(lines.front().text, Gb("测试键"));
}
