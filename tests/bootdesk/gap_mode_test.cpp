// Gap mode of the start-up tool: the keys before and after a printed
// pattern, the gap legend in its full and reduced forms, the pattern print
// and the send that returns to the mode list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/settings_screen.h"
#include "bootdesk/adjustment_pattern.h"
#include "console/dialogs.h"
#include "console/legend.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "tests/support/program_rig.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using Rig = qbtest::ProgramRig;

namespace {

uint16_t Ch(char c) {
  return static_cast<uint16_t>(0x1500 | static_cast<uint8_t>(c));
}

// Three items; "Bidir" allows a pattern and has one, "Feed" has a record
// but does not allow a pattern, "Tear" allows one but has no record.
qbtest::ImageModel GapModel(const std::string& mode = "Gap setting") {
  qbtest::ImageModel m;
  m.printer = "QB-GAP";
  m.mode = mode;
  auto item = [](uint16_t id, const char* name, uint8_t flags) {
    return qbtest::ImageItem{
        .id = id,
        .name = name,
        .flags = flags,
        .keyword = "K",
        .help = std::string("Help of ") + name,
        .values = {
            {.id = 1, .name = "A", .link = qbtest::kLinkNextStored, .command = {2, 0x1B, 'a'}},
            {.id = 2, .name = "B", .link = qbtest::kLinkNextStored, .command = {2, 0x1B, 'b'}}}};
  };
  m.items = {item(1, "Bidir", kPatternAllowed), item(2, "Feed", 0),
             item(3, "Tear", kPatternAllowed)};
  m.patterns = {{"Bidir", std::string("\x1B*pattern\x00\xFF\r\n", 13)}, {"Feed", "FEED"}};
  return m;
}

// Enters the settings screen on the image, as BOOTDESK after a mode was chosen.
void Enter(Rig& r, const std::vector<uint8_t>& image) {
  r.dir.Write("GAP.GAP", image);
  std::strcpy(r.p.model.ModelFileName, "GAP.GAP");
  std::strcpy(r.p.model.CurrentPrinterName, "QB-GAP");
  r.p.main.NavLevel = 2;
  ASSERT_EQ(EnterSettingsScreen(r.p), CatalogueOk);
}

// Runs keys until they run out or the screen is left.
void Keys(Rig& r, std::initializer_list<uint16_t> keys) {
  r.con.PushKeys(keys);
  try {
    while (!r.p.main.leave) HandleSettingsKey(r.p, ReadKey(r.con));
  } catch (const KeysExhausted&) {
  }
}

// The bytes the gap legend is drawn with for a grid of one page, in each form.
std::string LegendBytes(bool full) {
  std::string s = "\x1b[23;1H\x1b[K\x1b[24;1H\x1b[K\x1b[23;1H\x1b[33m";
  s += full ? "F1 :           F2:                      F4:                F5:"
            : "F1 :                                    F4:                F5:";
  s += "\x1b[37m\x1b[23;05H" + qbtest::G("执行");
  if (full) s += "\x1b[23;19H" + qbtest::G("退出");
  s += "\x1b[23;44H" + qbtest::G("改变接口") + "\x1b[23;63H" + qbtest::G("对打印纸");
  s += "\x1b[24;01H\x1b[33m";
  s += full ? "F10:" + std::string(9, ' ') + qbtest::G("回车") + ":"
            : std::string(13, ' ') + qbtest::G("回车") + ":";
  s += "\x1b[37m";
  if (full) s += "\x1b[24;05H" + qbtest::G("前");
  s += "\x1b[24;19H" + qbtest::G("选择条目");
  return s;
}

}  // namespace

// The gap legend's exact bytes in its full and its reduced form.
TEST(GapLegend, FullAndReducedForms) {
  for (bool full : {true, false}) {
    Rig r;
    Enter(r, qbtest::BuildModelImage(GapModel()).image);
    r.con.TakeOutput();
    r.p.main.PatternPrinted = full ? 0 : 1;
    DrawLegend(r.p);
    EXPECT_EQ(r.con.Output(), LegendBytes(full)) << full;
  }
}

// With two pages the page keys sit on row 24 as in the command legend, in both forms.
TEST(GapLegend, PageKeysOfTwoPages) {
  qbtest::ImageModel m = GapModel();
  for (int i = 0; i < 30; ++i)
    m.items.push_back(
        {.id = static_cast<uint16_t>(10 + i),
         .name = "Item" + std::to_string(i),
         .values = {{.id = 1, .name = "A", .link = qbtest::kLinkNextStored, .command = {1, 'x'}}}});
  for (bool full : {true, false}) {
    Rig r;
    Enter(r, qbtest::BuildModelImage(m).image);
    r.p.main.PatternPrinted = full ? 0 : 1;
    DrawLegend(r.p);
    EXPECT_EQ(r.Cells(24, 41, 2), qbtest::G("上"));
    EXPECT_EQ(r.Cells(24, 44, 2), qbtest::G("后"));
    EXPECT_EQ(r.Cells(24, 63, 2), qbtest::G("前"));
    EXPECT_EQ(r.Cells(24, 1, 3), full ? "F10" : "   ");
  }
}

// The entry picks gap mode for "Gap setting" in any letter case and draws the
// full gap legend; every other mode name gets the command legend.
TEST(GapMode, EntryByModeNameInAnyCase) {
  struct Case {
    const char* mode;
    bool gap;
  } cases[] = {{"Gap setting", true},   {"GAP SETTING", true},  {"gap setting", true},
               {"Gap settings", false}, {"Gap_setting", false}, {"CODEX", false}};
  for (const Case& c : cases) {
    Rig r;
    Enter(r, qbtest::BuildModelImage(GapModel(c.mode)).image);
    EXPECT_EQ(r.p.main.GapMode, c.gap ? 1 : 0) << c.mode;
    EXPECT_EQ(r.Cells(23, 63, 8), c.gap ? qbtest::G("对打印纸") : std::string(8, ' ')) << c.mode;
  }
}

// Before a pattern: F3 silent, F2 and F10 ask. F5 prints exactly the pattern
// bytes; after it F2 and F10 are silent and gone from the legend, and Enter
// shows the help line again before the list opens.
TEST(GapMode, KeysBeforeAndAfterAPrintedPattern) {
  Rig r;
  Enter(r, qbtest::BuildModelImage(GapModel()).image);
  r.con.TakeOutput();
  int beeps = r.con.BeepCount();
  Keys(r, {key::F3});
  EXPECT_EQ(r.con.TakeOutput(), "");
  EXPECT_EQ(r.con.BeepCount(), beeps);
  Keys(r, {key::F2, Ch('n')});
  EXPECT_NE(r.con.TakeOutput().find(MessageText(r.p.rules, MsgQuitQuestion)), std::string::npos);

  Keys(r, {key::F5});
  EXPECT_EQ(r.ports.BytesOf(0), std::string("\x1B*pattern\x00\xFF\r\n", 13));
  EXPECT_EQ(r.p.main.PatternPrinted, 1);
  EXPECT_EQ(r.Cells(23, 16, 2), "  ");  // F2 gone
  EXPECT_EQ(r.Cells(24, 1, 3), "   ");  // F10 gone
  EXPECT_EQ(r.Cells(23, 41, 2), "F4");

  r.con.TakeOutput();
  beeps = r.con.BeepCount();
  Keys(r, {key::F2, key::F10, key::F3});
  EXPECT_EQ(r.con.TakeOutput(), "");
  EXPECT_EQ(r.con.BeepCount(), beeps);
  EXPECT_FALSE(r.p.main.leave);

  // Enter: the help line first, then the list; Esc closes it on the reduced legend.
  ShowHelpLine(r.p, "something else");
  r.con.TakeOutput();
  Keys(r, {key::Enter, key::Esc});
  std::string out = r.con.TakeOutput();
  size_t help = out.find("Help of Bidir"), frame = out.find('\xC9');
  ASSERT_NE(help, std::string::npos);
  EXPECT_LT(help, frame);
  EXPECT_EQ(r.Cells(24, 1, 3), "   ");
  EXPECT_EQ(r.Cells(23, 63, 8), qbtest::G("对打印纸"));
}

// F5 sends nothing and shows nothing for an item without the pattern flag or
// without a record; a record of length 0 still counts as printed.
TEST(GapMode, PatternPrintResults) {
  struct Case {
    int down;                 // item under the cursor
    const char* patternData;  // data of Bidir's record
    SendOutcome result;
    std::string sent;
  } cases[] = {
      {1, "P", SendOutcome::Cancelled, ""},  // Feed: a record, but the pattern flag is clear
      {2, "P", SendOutcome::Cancelled, ""},  // Tear: the flag, but no record
      {0, "", SendOutcome::Sent, ""},        // Bidir with an empty pattern
      {0, "PAT", SendOutcome::Sent, "PAT"},
  };
  for (const Case& c : cases) {
    Rig r;
    qbtest::ImageModel m = GapModel();
    m.patterns[0].data = c.patternData;
    Enter(r, qbtest::BuildModelImage(m).image);
    for (int i = 0; i < c.down; ++i) Keys(r, {key::Down});
    r.con.TakeOutput();
    EXPECT_EQ(PrintAdjustmentPattern(r.p), c.result) << c.down << c.patternData;
    EXPECT_EQ(r.ports.BytesOf(0), c.sent);
    if (c.result != SendOutcome::Sent) {
      EXPECT_EQ(r.con.Output(), "");
    }
  }
}

// The first record naming the item is its record: when its pattern bytes
// leave the file, F5 sends nothing and shows nothing (Cancelled), even with a
// good later record for the same item; when they fit, that first one is sent.
TEST(GapMode, FirstRecordOfTheItemDecides) {
  for (bool pastTheEnd : {true, false}) {
    SCOPED_TRACE(pastTheEnd);
    Rig r;
    qbtest::ImageModel m = GapModel();
    m.patterns = {{"Bidir", "FIRST"}, {"Feed", "FEED"}, {"Bidir", "LATER"}};
    qbtest::Built b = qbtest::BuildModelImage(m);
    if (pastTheEnd) {
      // dataLength of the first record: one byte more than the file holds after it.
      uint32_t length = static_cast<uint32_t>(b.image.size() - b.pattern[0] - 40 + 1);
      b.Put16(b.pattern[0] + 36, static_cast<uint16_t>(length));
    }
    Enter(r, b.image);
    r.con.TakeOutput();
    EXPECT_EQ(PrintAdjustmentPattern(r.p), pastTheEnd ? SendOutcome::Cancelled : SendOutcome::Sent);
    EXPECT_EQ(r.ports.BytesOf(0), pastTheEnd ? "" : "FIRST");
    if (pastTheEnd) {
      EXPECT_EQ(r.con.Output(), "");
      Keys(r, {key::F5});
      EXPECT_EQ(r.p.main.PatternPrinted, 0);
      EXPECT_EQ(r.ports.BytesOf(0), "");
    }
  }
}

// A busy printer and a pattern that did not arrive whole both give message 6,
// result 0, and leave F2 and F10 available.
TEST(GapMode, FailedTargetsShowMessage6) {
  for (bool busy : {true, false}) {
    Rig r;
    Enter(r, qbtest::BuildModelImage(GapModel()).image);
    if (busy)
      r.ports.Printer(0).status = 0x10;
    else
      r.ports.Printer(0).finishFails = true;
    r.con.TakeOutput();
    Keys(r, {key::F5, key::Enter});
    EXPECT_NE(r.con.Output().find(MessageText(r.p.rules, MsgPrinterNotReady)), std::string::npos)
        << busy;
    EXPECT_EQ(r.p.main.PatternPrinted, 0);
    EXPECT_EQ(r.Cells(24, 1, 3), "F10");
  }
}

// F1 in gap mode sends, saves and goes back to the mode list with message 9
// kept for the exit, even after a printed pattern and changed settings.
TEST(GapMode, SendReturnsToTheModeList) {
  Rig r;
  Enter(r, qbtest::BuildModelImage(GapModel()).image);
  Keys(r, {key::F5, key::Enter, key::Down, key::Enter});
  ASSERT_EQ(r.p.main.SettingsChanged, 1);
  size_t patternBytes = r.ports.BytesOf(0).size();
  Keys(r, {key::F1, Ch('y')});
  EXPECT_TRUE(r.p.main.leave);
  EXPECT_FALSE(r.p.main.quit);
  EXPECT_EQ(r.p.main.NavLevel, 1);
  EXPECT_EQ(r.p.main.ExitMessage, 9);
  EXPECT_EQ(r.p.main.SettingsChanged, 0);
  EXPECT_FALSE(r.p.model.loaded);
  // The stream: each item's command, the first one's second value.
  EXPECT_EQ(r.ports.BytesOf(0).substr(patternBytes),
            "\x1b"
            "b\x1b"
            "a\x1b"
            "a");
}

// Entered again after a send that followed a printed pattern, gap mode starts
// afresh: the full legend, and F2 asks and quits.
TEST(GapMode, EnteredAgainAfterASendStartsAfresh) {
  Rig r;
  Enter(r, qbtest::BuildModelImage(GapModel()).image);
  Keys(r, {key::F5, key::F1, Ch('y')});
  ASSERT_TRUE(r.p.main.leave);
  Enter(r, r.dir.Read("GAP.GAP"));
  EXPECT_EQ(r.Cells(24, 1, 3), "F10");
  EXPECT_EQ(r.Cells(23, 16, 2), "F2");
  r.con.TakeOutput();
  Keys(r, {key::F2, Ch('y')});
  EXPECT_NE(r.con.TakeOutput().find(MessageText(r.p.rules, MsgQuitQuestion)), std::string::npos);
  EXPECT_TRUE(r.p.main.leave);
  EXPECT_TRUE(r.p.main.quit);
}
