// LIVEDSK's keys as its tables describe them: its --help key lines and files,
// its manual page's KEYS section against the tables, texts its screens can
// show, and the key overlay: its lines, its framed box and colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/help_text.h"
#include "console/key_overlay.h"
#include "console/terminal.h"
#include "livedsk/livedsk_rules.h"
#include "model/gb2312.h"
#include "tests/app/keys_fixture.h"

using namespace qb;
using qbtest::SameScreen;

// --help's key lines, laid out from the tables: the common keys, then the
// program's own.
TEST(KeyHelp, KeyLinesOfTheProgram) {
  EXPECT_EQ(qbtest::KeySection(HelpText(kLivedskRules)),
            qbtest::kCommonKeyLines +
                "  F1             on the interface \"文件\": write the settings into a data file\n"
                "  F5             eject a page (one form feed)\n"
                "  Alt+1 ... Alt+0 stand for F1 ... F10 on terminals that keep those keys.\n");
}

// The files section of --help names the model-file pattern, the
// SelectionFile and the data files.
TEST(KeyHelp, FilesSectionOfTheProgram) {
  std::string live = HelpText(kLivedskRules);
  EXPECT_NE(live.find("\n  *.STE   the model files"), std::string::npos);
  EXPECT_NE(live.find("\n  LIVEDSK.DEF      the last model chosen"), std::string::npos);
  EXPECT_NE(live.find("\n  SUBDIR/NAME._PR  data files"), std::string::npos);
}

// Every key that a table binds to an action or describes in --help has its
// line in --help and a tag in the manual page, "?" among them.
TEST(KeyHelp, EveryKeyIsInHelpAndInTheManualPage) {
  qbtest::ExpectEveryKeyInHelpAndInTheManualPage(kLivedskRules);
}

// Every label and overlay text fits where it is shown.
TEST(KeyHelp, TextsFitTheScreens) {
  qbtest::ExpectTextsFitTheScreens(kLivedskRules);
}

// The lines follow the lookup: the program's own keys, then the shared ones;
// the page keys are left out on one page.
TEST(KeyOverlay, LinesOfEachMode) {
  qbtest::OverlayRig r(kLivedskRules);
  r.Enter(5, "CODEX");
  qbtest::ExpectOverlayKeys(r, {"F1", "F5", "↑↓←→", "回车", "F2", "F3", "F4", "F10", "?"},
                            "livedsk");
}

// The overlay as LIVEDSK draws it: a double-line frame centred on the grid
// rows with the title and the hint in its borders, yellow keys and white
// texts; the rows outside the box are untouched while it is shown.
TEST(KeyOverlay, FramedBoxOverTheGrid) {
  qbtest::OverlayRig r(kLivedskRules);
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
  qbtest::OverlayRig r(kLivedskRules);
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

// Any key closes the overlay, leaves the screen as it was and does nothing else.
TEST(KeyOverlay, AnyKeyClosesItAndTheScreenIsAsBefore) {
  qbtest::ExpectAnyKeyClosesTheOverlay(kLivedskRules, "CODEX", false);
}
