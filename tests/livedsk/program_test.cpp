// LIVEDSK's own rules in the shared code: its NavLevel transitions (an
// escape-code mode goes back to the printer list, the mode list is skipped
// for a printer that has one), its command legend with F5, and its message 3.
#include <gtest/gtest.h>

#include <string>

#include "console/dialogs.h"
#include "console/selection.h"
#include "console/terminal.h"
#include "livedsk/livedsk_rules.h"
#include "model/catalogue.h"
#include "model/gb2312.h"
#include "tests/app/keys_fixture.h"
#include "tests/app/run_fixture.h"
#include "tests/support/program_rig.h"

using namespace qb;
using Rig = qbtest::ProgramRig;

// LIVEDSK's NavLevel transitions by key script: F10 in an escape-code mode
// goes back to the printer list, in any other mode one level up.
TEST(MainProgram, NavLevelTable) {
  const qbtest::NavCase cases[] = {
      {"L1.STE", {key::F10}, 0, nullptr},
      {"L1.STE", {key::F10, key::Enter}, 2, "L1.STE"},
      {"L2.STE", {key::F10}, 1, nullptr},
      {"M1.STE", {key::F10}, 1, nullptr},
      {"M1.STE", {key::F10, key::F10, key::Right, key::Enter}, 1, nullptr},
  };
  int i = 0;
  for (const qbtest::NavCase& c : cases) {
    SCOPED_TRACE("case " + std::to_string(i++));
    qbtest::ExpectNavLevel(kLivedskRules, c);
  }
}

// LIVEDSK goes from the printer list straight to the printer's first
// escape-code mode, and remembers it; printers without one show the mode list.
TEST(Selection, LivedskSkipsToFirstCodexMode) {
  Rig r(ProgramKind::Livedsk);
  qbtest::AddModel(r, "A1.STE", "PA", "PJL", 1);
  qbtest::AddModel(r, "A2.STE", "PA", "CODEX2", 1);
  qbtest::AddModel(r, "A3.STE", "PA", "CODEX", 1);
  qbtest::AddModel(r, "B1.STE", "PB", "codex", 1);
  r.con.PushKeys({key::Enter});
  ASSERT_EQ(RunSelection(r.p, true), CatalogueOk);
  EXPECT_EQ(r.p.main.NavLevel, 2);
  EXPECT_STREQ(r.p.model.CurrentModeName, "CODEX2");
  EXPECT_STREQ(r.p.model.ModelFileName, "A2.STE");
  EXPECT_TRUE(r.p.main.rememberChoice);

  Rig b(ProgramKind::Livedsk);
  qbtest::AddModel(b, "B1.STE", "PB", "codex", 1);
  b.con.PushKeys({key::Enter});
  ASSERT_EQ(RunSelection(b.p, true), CatalogueOk);
  EXPECT_EQ(b.p.main.NavLevel, 1);
}

// The command legend: label and text places, with and without the page keys,
// and F5's paper eject.
TEST(Legend, CommandFormPlaces) {
  for (uint8_t lastItemIndex : {27, 56})
    qbtest::ExpectCommandLegendPlaces(kLivedskRules, lastItemIndex, "排纸");
}

// The settings tool's question says the settings change at once: its exact text and bytes.
TEST(SendCommand, EachProgramAsksItsOwnQuestion) {
  std::string live = MessageText(kLivedskRules, MsgSendQuestion);
  EXPECT_EQ(Gb2312ToUtf8(live),
            "打印机设置将被改变。" + std::string(42, ' ') + "您想改变设置吗 ? (Y 或 N)");
  EXPECT_EQ(live.size(), 87u);
}
