// The key overlay on "?": its lines from the bindings of the active mode (the
// mode's, the program's, then the shared keys), the framed box on the fake
// screen, and the screen exactly as before once a key closed it, in both
// programs and in gap mode; the key that closes it does nothing else.
#include "console/key_overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings_screen.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "model/gb2312.h"
#include "tests/app/nav_fixture.h"
#include "tests/support/mem_files.h"
#include "tests/support/null_services.h"
#include "tests/support/rules_of.h"

using namespace qb;
using qbtest::ImageItem;

namespace {

// A settings screen of one program on the fake console, entered as the
// program enters it, with a check run before each key is read.
struct OverlayRig {
  qbtest::ObservedConsole con;
  qbtest::MemFiles files;
  qbtest::NoPorts ports;
  Platform platform{con, files, ports};
  Program p;

  explicit OverlayRig(ProgramKind kind) : p(platform, qbtest::RulesOf(kind)) {}

  // Enters the settings screen on a model of `count` items in the mode.
  void Enter(int count, const std::string& mode) {
    std::vector<ImageItem> items = qbtest::ChainSpecs(count);
    items[0].name = Gb("纸张尺寸");  // Chinese across the box's left edge
    items[3].flags = kEmphasised;    // a red name
    items[count - 1].name = Gb("卡纸恢复");
    files.files["KEYS.STE"] = qbtest::BuildModel(items, mode);
    std::strcpy(p.model.ModelFileName, "KEYS.STE");
    ASSERT_EQ(EnterSettingsScreen(p), CatalogueOk);
  }
  // Sends keys through the settings screen's dispatch.
  void Keys(std::initializer_list<uint16_t> keys) {
    con.PushKeys(keys);
    while (con.KeysLeft() > 0) HandleSettingsKey(p, ReadKey(con));
  }
  // Row r as the display shows it (box lines as box characters, pairs as
  // Chinese), trailing blanks removed.
  std::string Row(int r) const {
    std::string s;
    const TextCell* cells = con.Screen().Row(r - 1);
    for (int x = 0; x < kScreenColumns; ++x) {
      const TextCell& c = cells[x];
      if (c.show == kShowLead && x + 1 < kScreenColumns) {
        s += Gb2312ToUtf8(std::string{static_cast<char>(c.ch), static_cast<char>(cells[++x].ch)});
      } else if (c.show == kShowBox || c.ch >= 0x80) {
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
bool SameScreen(const TextScreen& a, const TextScreen& b) {
  for (int y = 0; y < kScreenRows; ++y)
    for (int x = 0; x < kScreenColumns; ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return a.cursorX == b.cursorX && a.cursorY == b.cursorY && a.cursorShape == b.cursorShape &&
         a.attr == b.attr;
}

// The key column of the overlay's lines, as UTF-8.
std::vector<std::string> KeysOf(Program& p) {
  std::vector<std::string> keys;
  for (const OverlayLine& l : OverlayLines(p)) keys.push_back(Gb2312ToUtf8(l.keys));
  return keys;
}

}  // namespace

// The lines follow the lookup: the mode's keys, the program's, the shared
// ones; a silent key (gap mode's F3, BOOTDESK's F5 outside gap mode) and an
// unavailable one (the page keys on one page, F2 and F10 after a pattern)
// are left out; a mode key without a text of its own shows the shared text.
TEST(KeyOverlay, LinesOfEachProgramAndMode) {
  struct Case {
    const char* name;
    ProgramKind kind;
    const char* mode;
    int items;
    bool patternPrinted;
    std::vector<std::string> keys;
  } cases[] = {
      {"livedsk",
       ProgramKind::Livedsk,
       "CODEX",
       5,
       false,
       {"F1", "F5", "↑↓←→", "回车", "F2", "F3", "F4", "F10", "?"}},
      {"bootdesk two pages",
       ProgramKind::Bootdesk,
       "Standard",
       30,
       false,
       {"↑↓←→", "PgUp PgDn", "回车", "F1", "F2", "F3", "F4", "F10", "?"}},
      {"gap",
       ProgramKind::Bootdesk,
       "Gap setting",
       5,
       false,
       {"回车", "F1", "F2", "F5", "F10", "↑↓←→", "F4", "?"}},
      {"gap after a pattern",
       ProgramKind::Bootdesk,
       "Gap setting",
       5,
       true,
       {"回车", "F1", "F5", "↑↓←→", "F4", "?"}},
  };
  for (const Case& c : cases) {
    OverlayRig r(c.kind);
    r.Enter(c.items, c.mode);
    r.p.main.PatternPrinted = c.patternPrinted ? 1 : 0;
    EXPECT_EQ(KeysOf(r.p), c.keys) << c.name;
    std::vector<OverlayLine> lines = OverlayLines(r.p);
    std::string enter = Gb("打开数值列表（回车选定，ESC 关闭）");
    for (const OverlayLine& l : lines) {
      if (l.keys == Gb("回车")) {
        EXPECT_EQ(l.text, enter) << c.name;
      }
      if (l.keys == "F1" && c.kind == ProgramKind::Bootdesk) {
        EXPECT_EQ(l.text,
                  Gb(std::strcmp(c.mode, "Gap setting") == 0 ? "执行：发送设置，然后回到模式列表"
                                                             : "执行：把设置发送到打印机"))
            << c.name;
      }
    }
  }
}

// The overlay as LIVEDSK draws it: a double-line frame centred on the grid
// rows with the title and the hint in its borders, yellow keys and white
// texts; the rows outside the box are untouched while it is shown.
TEST(KeyOverlay, FramedBoxOverTheGrid) {
  OverlayRig r(ProgramKind::Livedsk);
  r.Enter(14, "CODEX");
  TextScreen before = r.con.Screen();
  std::vector<std::string> shown;
  int reads = 0;
  r.con.beforeKey = [&] {
    if (++reads == 2)
      for (int row = 1; row <= 24; ++row) shown.push_back(r.Row(row));
  };
  r.Keys({key::Question, key::F2});
  ASSERT_EQ(shown.size(), 24u);
  const std::vector<std::string> box = {
      "  Item2   ╔════ 按键说明 ════════════════════════════════════════════╗",
      "  Item3   ║  F1        执行：发送设置；接口为「文件」时写入数据文件  ║",
      "  Item4   ║  F5        排纸：送出一页纸                              ║",
      "  Item5   ║  ↑↓←→  在设置之间移动                                ║",
      "  Item6   ║  回车      打开数值列表（回车选定，ESC 关闭）            ║",
      "  Item7   ║  F2        退出                                          ║",
      "  Item8   ║  F3        缺省：每个设置恢复为缺省值                    ║",
      "  Item9   ║  F4        改变接口：下一个接口                          ║",
      "  Item10  ║  F10       返回上一个列表                                ║",
      "  Item11  ║  ?         显示本说明                                    ║",
      "  Item12  ╚════ 按任意键返回 ════════════════════════════════════════╝",
  };
  for (size_t i = 0; i < box.size(); ++i) EXPECT_EQ(shown[4 + i], box[i]) << "row " << 5 + i;
  // Outside rows 5-15 nothing changed while the box was shown.
  for (int row = 1; row <= 24; ++row) {
    if (row >= 5 && row <= 15) continue;
    EXPECT_EQ(shown[row - 1], r.Row(row)) << "row " << row;
  }
  EXPECT_TRUE(SameScreen(before, r.con.Screen()));
}

// The colours of the box: the frame and the texts white, the keys and the
// border texts yellow.
TEST(KeyOverlay, Colours) {
  OverlayRig r(ProgramKind::Livedsk);
  r.Enter(14, "CODEX");
  uint8_t white = 0, yellow = 0, key = 0, text = 0, frame = 0, title = 0;
  int reads = 0;
  r.con.beforeKey = [&] {
    if (++reads != 2) return;
    const TextScreen& s = r.con.Screen();
    white = s.AttrAt(1, 20);   // the help text
    yellow = s.AttrAt(1, 19);  // the help label
    frame = s.AttrAt(11, 6);
    title = s.AttrAt(17, 5);
    key = s.AttrAt(14, 6);
    text = s.AttrAt(24, 6);
  };
  r.Keys({key::Question, key::Esc});
  EXPECT_EQ(frame, white);
  EXPECT_EQ(text, white);
  EXPECT_EQ(key, yellow);
  EXPECT_EQ(title, yellow);
  EXPECT_NE(white, yellow);
}

// Closing leaves every cell, colour and character pairing as it was, and the
// cursor where it stood; the key that closes the overlay does nothing else:
// F2 asks no question, Enter opens no list, F10 does not go back, "?" does
// not open the overlay again. In both programs and in gap mode, also with a
// highlight, a red name and a control byte under the box.
TEST(KeyOverlay, AnyKeyClosesItAndTheScreenIsAsBefore) {
  struct Case {
    ProgramKind kind;
    const char* mode;
    bool patternPrinted;
  } cases[] = {{ProgramKind::Livedsk, "CODEX", false},
               {ProgramKind::Bootdesk, "Standard", false},
               {ProgramKind::Bootdesk, "Gap setting", false},
               {ProgramKind::Bootdesk, "Gap setting", true}};
  const uint16_t closers[] = {key::F2, key::Enter, key::F10, key::F1, key::Question, key::Esc};
  for (const Case& c : cases) {
    for (uint16_t closer : closers) {
      OverlayRig r(c.kind);
      r.Enter(30, c.mode);
      r.p.main.PatternPrinted = c.patternPrinted ? 1 : 0;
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
      TextScreen before = r.con.Screen();
      std::string output = r.con.TakeOutput();
      int beeps = r.con.BeepCount();
      bool drawn = false;
      int reads = 0;
      r.con.beforeKey = [&] {
        if (++reads == 2) drawn = r.con.Screen().RowBytes(10).find('\xBA') != std::string::npos;
      };
      r.Keys({key::Question, closer});
      EXPECT_TRUE(drawn) << c.mode << " " << closer;
      EXPECT_TRUE(SameScreen(before, r.con.Screen())) << c.mode << " " << closer;
      EXPECT_EQ(r.con.BeepCount(), beeps);
      EXPECT_FALSE(r.p.main.leave);
      EXPECT_EQ(r.con.KeysLeft(), 0u);
    }
  }
}
