// BOOTDESK's own rules in the shared code: its NavLevel transitions (back one
// level), F5 taken silently outside gap mode, the gap-setting model it does
// not remember, its command legend and its message 3, and gap mode's legend
// after the value list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/settings_screen.h"
#include "bootdesk/bootdesk_rules.h"
#include "console/dialogs.h"
#include "console/legend.h"
#include "console/screen.h"
#include "console/selection.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "tests/app/keys_fixture.h"
#include "tests/app/nav_fixture.h"
#include "tests/app/run_fixture.h"
#include "tests/support/program_rig.h"

using namespace qb;
using qbtest::G;
using Rig = qbtest::ProgramRig;

namespace {

const std::string kEsc = "\x1b";

// ESC [ rr ; cc H as the cursor moves write it.
std::string At(int column, int row) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\x1b[%02d;%02dH", row, column);
  return buf;
}

}  // namespace

// BOOTDESK's NavLevel transitions by key script: F10 goes back one level.
TEST(MainProgram, NavLevelTable) {
  const qbtest::NavCase cases[] = {
      {"A1.STA", {}, 2, "A1.STA"},
      {"A1.STA", {key::F10}, 1, nullptr},
      {"A1.STA", {key::F10, key::F10}, 0, nullptr},
      {"A1.STA", {key::F10, key::F10, key::Enter}, 1, nullptr},
      {"A1.STA", {key::F10, key::Right, key::Enter}, 2, "A2.STA"},
      {"A1.STA", {key::F10, key::Enter, key::F10}, 1, nullptr},
  };
  int i = 0;
  for (const qbtest::NavCase& c : cases) {
    SCOPED_TRACE("case " + std::to_string(i++));
    qbtest::ExpectNavLevel(kBootdeskRules, c);
  }
}

// F5 outside gap mode is BOOTDESK's, taken silently: no beep, nothing drawn.
TEST(BootdeskKeys, F5IsTakenSilentlyOutsideGapMode) {
  Rig r;
  qbtest::AddModel(r, "A1.STA", "PA", "CODEX");
  qbtest::AddModel(r, "A1.STE", "PA", "PJL");
  r.dir.Write("BOOTDESK.DEF", qbtest::Selection("A1.STA"));
  qbtest::RunUntilKeysOut(r);
  r.con.TakeOutput();
  int beeps = r.con.BeepCount();
  HandleSettingsKey(r.p, key::F5);
  EXPECT_EQ(r.con.BeepCount() - beeps, 0);
  EXPECT_EQ(r.con.Output(), "");
  EXPECT_FALSE(r.p.main.leave);
}

// Choosing "Gap setting" opens that file but leaves the SelectionFile as it was.
TEST(Selection, GapSettingLeavesSelectionFile) {
  for (bool hadFile : {false, true}) {
    Rig r;
    qbtest::AddModel(r, "A1.STA", "PA", "CODEX", 1);
    qbtest::AddModel(r, "A1.GAP", "PA", "Gap setting", 1);
    std::string before("A1.STA\0\0\0\0\0\0\0\0\0\0", 16);
    if (hadFile) r.dir.Write("BOOTDESK.DEF", before);
    r.con.PushKeys({key::Enter, key::Right, key::Enter});
    ASSERT_EQ(RunSelection(r.p, true), CatalogueOk);
    ASSERT_EQ(RunSelection(r.p, false), CatalogueOk);
    EXPECT_EQ(r.p.main.NavLevel, 2);
    EXPECT_STREQ(r.p.model.ModelFileName, "A1.GAP");
    EXPECT_EQ(r.dir.Has("BOOTDESK.DEF"), hadFile);
    if (hadFile) {
      EXPECT_EQ(r.dir.ReadText("BOOTDESK.DEF"), before);
    }
  }
}

// The command legend: label and text places, with and without the page keys,
// and no F5 (the start-up tool takes it silently).
TEST(Legend, CommandFormPlaces) {
  for (uint8_t lastItemIndex : {27, 28})
    qbtest::ExpectCommandLegendPlaces(kBootdeskRules, lastItemIndex, nullptr);
}

// The exact bytes of the command legend of the start-up tool with the page keys.
TEST(Legend, CommandFormExactBytes) {
  Rig r;
  r.p.screen.LastItemIndex = 40;
  DrawLegend(r.p);
  std::string y = kEsc + "[33m", w = kEsc + "[37m";
  std::string want =
      kEsc + "[23;1H" + kEsc + "[K" + kEsc + "[24;1H" + kEsc + "[K" + kEsc + "[23;1H" + y +
      "F1 :" + std::string(11, ' ') + "F2:" + std::string(9, ' ') + "F3:" + std::string(10, ' ') +
      "F4:" + w + At(5, 23) + G("执行") + At(19, 23) + G("退出") + At(31, 23) + G("缺省") +
      At(44, 23) + G("改变接口") + At(1, 24) + y + "F10:" + std::string(9, ' ') + G("回车") + ":" +
      w + At(5, 24) + G("前") + At(19, 24) + G("选择条目") + At(41, 24) + y + G("上") + ":" +
      std::string(14, ' ') + G("下") + ":" + w + At(44, 24) + G("后") + At(63, 24) + G("前");
  EXPECT_EQ(r.con.Output(), want);
}

// The start-up tool's question names the switch-off: its exact text and bytes.
TEST(SendCommand, EachProgramAsksItsOwnQuestion) {
  std::string boot = MessageText(kBootdeskRules, MsgSendQuestion);
  EXPECT_EQ(boot,
            G("打印机设置将被改变。如果您现在关机，您的设置将变为有效。您想改变设置吗 ? (Y 或 N)"));
  EXPECT_EQ(boot.size(), 81u);
}

namespace {

// The value list on BOOTDESK's settings screen.
class PickTest : public qbtest::NavTest {
 protected:
  PickTest() : NavTest(kBootdeskRules) {}
};

}  // namespace

// In gap mode the close brings back the gap legend, not the command legend.
TEST_F(PickTest, GapModeCloseRestoresGapLegend) {
  Load(qbtest::BuildModel(qbtest::ChainSpecs(5), "Gap setting"));
  ASSERT_EQ(p.main.GapMode, 1);
  con.TakeOutput();
  RedrawScreen(p, REDRAW_LEGEND);
  ASSERT_FALSE(con.Output().empty());
  TextScreen before = con.Screen();
  Run({key::Enter, key::Down, key::Esc});
  EXPECT_EQ(Differences(before, con.Screen()), "");
}
