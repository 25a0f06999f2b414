// What the tests of the keys each program shows share, on whichever rules
// they are given: --help's key section and the manual page's key names, the
// tables a program's keys come from, the command legend's rows, and the key
// overlay on a settings screen entered as the program enters it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/help_text.h"
#include "app/settings_screen.h"
#include "console/key_overlay.h"
#include "console/legend.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "model/gb2312.h"
#include "tests/app/nav_fixture.h"
#include "tests/support/mem_files.h"
#include "tests/support/null_services.h"
#include "tests/support/screens_fixture.h"

namespace qbtest {

// Every table a program's keys come from, shared and value-list keys included.
inline std::vector<qb::KeyTable> TablesOf(const qb::ProgramRules& rules) {
  std::vector<qb::KeyTable> tables = {rules.keys.shared(), qb::PickListKeys(), rules.keys.own};
  for (const qb::ScreenMode* mode : rules.keys.modes) tables.push_back(mode->keys);
  return tables;
}

// The key section of --help: from its heading to the blank line after it.
inline std::string KeySection(const std::string& help) {
  size_t from = help.find("Keys on the settings screen:\n");
  size_t to = help.find("\n\n", from);
  return help.substr(from, to - from + 1);
}

// --help's key lines of the keys both programs share.
inline const std::string kCommonKeyLines =
    "Keys on the settings screen:\n"
    "  arrows         move over the settings      PgUp, PgDn  the other page\n"
    "  Enter          open the value list         Esc         close it\n"
    "  F1             send the settings to the printer\n"
    "  F2             quit                        F3          every setting to its default\n"
    "  F4             the next interface          F10         back to the previous list\n"
    "  ?              show these keys and what they do\n";

// The tags of a manual page's KEYS section (".TP" then ".B"/".BR" lines),
// split into key names, troff fonts and quotes removed.
inline std::set<std::string> ManKeyNames(const std::string& page) {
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
inline std::string ManName(uint16_t k) {
  namespace key = qb::key;
  static const std::map<uint16_t, std::string> kNames = {
      {key::Up, "Up"},       {key::Down, "Down"}, {key::Left, "Left"},
      {key::Right, "Right"}, {key::PgUp, "PgUp"}, {key::PgDn, "PgDn"},
      {key::Enter, "Enter"}, {key::Esc, "Esc"},   {key::Question, "?"}};
  if (k >= key::F1 && k <= key::F10 && (k & 0xFF) == 0)
    return "F" + std::to_string(((k - key::F1) >> 8) + 1);
  auto it = kNames.find(k);
  return it == kNames.end() ? "(no name for key " + std::to_string(k) + ")" : it->second;
}

// Every key that a table of the program binds to an action or describes in
// --help has its line in --help and a tag in the program's manual page, "?"
// among them.
inline void ExpectEveryKeyInHelpAndInTheManualPage(const qb::ProgramRules& rules) {
  std::string help = KeySection(qb::HelpText(rules));
  std::set<std::string> man = ManKeyNames(std::string(rules.texts.commandName) + ".1");
  ASSERT_FALSE(man.empty()) << rules.texts.commandName;
  for (qb::KeyTable table : TablesOf(rules)) {
    for (const qb::KeyBinding& b : table) {
      const qb::HelpLine& h = b.show.help;
      if (h.text != nullptr) {
        EXPECT_NE(help.find(std::string("  ") + h.keys), std::string::npos) << h.keys;
        std::string first(h.text, std::string_view(h.text).find('\n') == std::string_view::npos
                                      ? std::string_view(h.text).size()
                                      : std::string_view(h.text).find('\n'));
        EXPECT_NE(help.find(first), std::string::npos) << h.text;
      }
      if (h.text != nullptr || b.action != nullptr) {
        EXPECT_TRUE(man.count(ManName(b.key))) << rules.texts.commandName << " " << ManName(b.key);
      }
    }
  }
  EXPECT_TRUE(man.count("?")) << rules.texts.commandName;
}

// Every label and overlay text of the program can be shown (GB2312), every
// overlay key name fits its column and every text its line of the box in 80
// columns, and no mode has more keys than the box holds on the grid rows.
inline void ExpectTextsFitTheScreens(const qb::ProgramRules& rules) {
  for (qb::KeyTable table : TablesOf(rules)) {
    for (const qb::KeyBinding& b : table) {
      std::string gb;
      for (const char* text : {b.show.label, b.show.overlay.keys, b.show.overlay.text}) {
        if (text == nullptr) continue;
        EXPECT_TRUE(qb::Utf8ToGb2312(text, gb)) << text;
      }
      if (b.show.overlay.keys != nullptr) {
        ASSERT_TRUE(qb::Utf8ToGb2312(b.show.overlay.keys, gb));
        EXPECT_LE(gb.size(), 9u) << b.show.overlay.keys;
      }
      if (b.show.overlay.text != nullptr) {
        ASSERT_TRUE(qb::Utf8ToGb2312(b.show.overlay.text, gb));
        EXPECT_LE(gb.size(), 80u - 2 - 4 - 10) << b.show.overlay.text;
      }
    }
  }
  std::vector<const qb::ScreenMode*> modes = {&qb::kCommandMode};
  modes.insert(modes.end(), rules.keys.modes.begin(), rules.keys.modes.end());
  for (const qb::ScreenMode* mode : modes) {
    Rig r(rules);
    r.Load(Chain(40));
    r.p.screen.LastItemIndex = 40;  // the page keys too
    r.p.screen.mode = mode;
    EXPECT_LE(qb::OverlayLines(r.p).size(), 12u) << rules.texts.commandName;
  }
}

// The command legend of the program: label and text places, with the page
// keys from a last item index of 28, and F5's label where the program shows one.
inline void ExpectCommandLegendPlaces(const qb::ProgramRules& rules, uint8_t lastItemIndex,
                                      const char* f5Label) {
  Rig r(rules);
  r.p.screen.LastItemIndex = lastItemIndex;
  qb::DrawLegend(r.p);
  bool pages = lastItemIndex >= 28;
  std::string row23 = "F1 :执行       F2:退出     F3:缺省      F4:改变接口";
  if (f5Label != nullptr) row23 += std::string(8, ' ') + "F5:" + f5Label;
  std::string row24 = "F10:前" + std::string(7, ' ') + "回车:选择条目";
  if (pages) row24 += std::string(14, ' ') + "上:后" + std::string(12, ' ') + "下:  前";
  EXPECT_EQ(r.Row(23), row23) << int(lastItemIndex);
  EXPECT_EQ(r.Row(24), row24) << int(lastItemIndex);
  EXPECT_EQ(r.Cells(23, 60, 3), f5Label != nullptr ? "F5:" : "   ");
  EXPECT_EQ(r.Attr(1, 23), AttrOf("\x1b[33m"));
  EXPECT_EQ(r.Attr(5, 23), AttrOf("\x1b[37m"));
  EXPECT_EQ(r.Attr(14, 24), AttrOf("\x1b[33m"));
}

// A settings screen of one program on the fake console, entered as the
// program enters it, with a check run before each key is read.
struct OverlayRig {
  ObservedConsole con;
  MemFiles files;
  NoPorts ports;
  qb::Platform platform{con, files, ports};
  qb::Program p;

  explicit OverlayRig(const qb::ProgramRules& rules) : p(platform, rules) {}

  // Enters the settings screen on a model of `count` items in the mode.
  void Enter(int count, const std::string& mode) {
    std::vector<ImageItem> items = ChainSpecs(count);
    items[0].name = qb::Gb("纸张尺寸");  // Chinese across the box's left edge
    items[3].flags = qb::kEmphasised;    // a red name
    items[count - 1].name = qb::Gb("卡纸恢复");
    files.files["KEYS.STE"] = BuildModel(items, mode);
    std::strcpy(p.model.ModelFileName, "KEYS.STE");
    ASSERT_EQ(qb::EnterSettingsScreen(p), qb::CatalogueOk);
  }
  // Sends keys through the settings screen's dispatch.
  void Keys(std::initializer_list<uint16_t> keys) {
    con.PushKeys(keys);
    while (con.KeysLeft() > 0) qb::HandleSettingsKey(p, qb::ReadKey(con));
  }
  // Row r as the display shows it (box lines as box characters, pairs as
  // Chinese), trailing blanks removed.
  std::string Row(int r) const {
    std::string s;
    const qb::TextCell* cells = con.Screen().Row(r - 1);
    for (int x = 0; x < qb::kScreenColumns; ++x) {
      const qb::TextCell& c = cells[x];
      if (c.show == qb::kShowLead && x + 1 < qb::kScreenColumns) {
        s += qb::Gb2312ToUtf8(
            std::string{static_cast<char>(c.ch), static_cast<char>(cells[++x].ch)});
      } else if (c.show == qb::kShowBox || c.ch >= 0x80) {
        s += BoxGlyph(c.ch);
      } else {
        s += static_cast<char>(c.ch);
      }
    }
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  // A frame byte as the box character it stands for; "?" for any other byte.
  static std::string BoxGlyph(uint8_t b) {
    switch (b) {
      case 0xC9:
        return "╔";
      case 0xBB:
        return "╗";
      case 0xC8:
        return "╚";
      case 0xBC:
        return "╝";
      case 0xCD:
        return "═";
      case 0xBA:
        return "║";
    }
    return "?";
  }
};

// Every cell (character, attribute, how it is shown), the cursor and its shape.
inline bool SameScreen(const qb::TextScreen& a, const qb::TextScreen& b) {
  for (int y = 0; y < qb::kScreenRows; ++y)
    for (int x = 0; x < qb::kScreenColumns; ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return a.cursorX == b.cursorX && a.cursorY == b.cursorY && a.cursorShape == b.cursorShape &&
         a.attr == b.attr;
}

// The key column of the overlay's lines, as UTF-8.
inline std::vector<std::string> KeysOf(qb::Program& p) {
  std::vector<std::string> keys;
  for (const qb::OverlayLine& l : qb::OverlayLines(p)) keys.push_back(qb::Gb2312ToUtf8(l.keys));
  return keys;
}

// The overlay's key column, and the text of Enter's line.
inline void ExpectOverlayKeys(OverlayRig& r, const std::vector<std::string>& keys,
                              const char* name) {
  EXPECT_EQ(KeysOf(r.p), keys) << name;
  for (const qb::OverlayLine& l : qb::OverlayLines(r.p)) {
    if (l.keys == qb::Gb("回车")) {
      EXPECT_EQ(l.text, qb::Gb("打开数值列表（回车选定，ESC 关闭）")) << name;
    }
  }
}

// Closing the overlay leaves every cell, colour and character pairing as it
// was, and the cursor where it stood; the key that closes it does nothing
// else: F2 asks no question, Enter opens no list, F10 does not go back, "?"
// does not open the overlay again. Also with a highlight, a red name and a
// control byte under the box.
inline void ExpectAnyKeyClosesTheOverlay(const qb::ProgramRules& rules, const char* mode,
                                         bool patternPrinted) {
  namespace key = qb::key;
  const uint16_t closers[] = {key::F2, key::Enter, key::F10, key::F1, key::Question, key::Esc};
  for (uint16_t closer : closers) {
    OverlayRig r(rules);
    r.Enter(30, mode);
    r.p.main.PatternPrinted = patternPrinted ? 1 : 0;
    r.Keys({key::Down, key::Right, key::Up});  // the highlight on a slot under the box
    r.con.SetCursorPosition(static_cast<uint16_t>((9 << 8) | 37));
    r.con.WriteCellAtCursor(0x07, 0x1E);  // a control byte in yellow on blue
    // Every colour bit in cells of their own: blue, cyan, magenta, blink.
    const uint8_t colours[] = {0x1E, 0x53, 0xA2, 0x6D};
    for (int i = 0; i < 4; ++i) {
      r.con.SetCursorPosition(static_cast<uint16_t>((10 << 8) | (74 + i)));
      r.con.WriteCellAtCursor(static_cast<uint8_t>('a' + i), colours[i]);
    }
    r.con.SetCursorPosition(static_cast<uint16_t>((22 << 8) | 4));
    qb::TextScreen before = r.con.Screen();
    std::string output = r.con.TakeOutput();
    int beeps = r.con.BeepCount();
    bool drawn = false;
    int reads = 0;
    r.con.beforeKey = [&] {
      if (++reads == 2) drawn = r.con.Screen().RowBytes(10).find('\xBA') != std::string::npos;
    };
    r.Keys({key::Question, closer});
    EXPECT_TRUE(drawn) << mode << " " << closer;
    EXPECT_TRUE(SameScreen(before, r.con.Screen())) << mode << " " << closer;
    EXPECT_EQ(r.con.BeepCount(), beeps);
    EXPECT_FALSE(r.p.main.leave);
    EXPECT_EQ(r.con.KeysLeft(), 0u);
  }
}

}  // namespace qbtest
