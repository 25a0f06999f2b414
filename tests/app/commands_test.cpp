// The send and reset commands of the settings screen (F1, F3) in both
// programs: the questions, what reaches the printer, what is saved, and what
// a failed send or save leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/settings_screen.h"
#include "console/dialogs.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "model/name_field.h"
#include "output/command_stream.h"
#include "tests/app/run_fixture.h"
#include "tests/support/app_rules.h"

using namespace qb;
using Rig = qbtest::AppRig;

namespace {

using qbtest::Ch;

// Reads a whole file of the rig's folder.
std::string ReadAll(const Rig& r, const std::string& name) {
  std::ifstream in(r.dir / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the image as MODEL.STA (or .STE) and enters the settings screen on it.
std::string Enter(Rig& r, const std::vector<uint8_t>& image,
                  ProgramKind kind = ProgramKind::Bootdesk) {
  std::string name = kind == ProgramKind::Bootdesk ? "MODEL.STA" : "MODEL.STE";
  r.dir.Write(name, image);
  std::strcpy(r.p.model.ModelFileName, name.c_str());
  r.p.main.NavLevel = 2;
  EXPECT_EQ(EnterSettingsScreen(r.p), CatalogueOk);
  return name;
}

// Enters the settings screen on the model, written as Enter does.
std::string Enter(Rig& r, const qbtest::ImageModel& m, ProgramKind kind = ProgramKind::Bootdesk) {
  return Enter(r, qbtest::ImageOf(m), kind);
}

// Runs keys on the settings screen until they run out or the screen is left.
void Keys(Rig& r, std::initializer_list<uint16_t> keys) {
  r.con.PushKeys(keys);
  try {
    while (!r.p.main.leave) HandleSettingsKey(r.p, ReadKey(r.con));
  } catch (const KeysExhausted&) {
  }
}

// The stream the loaded model sends now.
std::string StreamOf(Rig& r) {
  std::string s;
  BuildCommandStream(r.p.image(), NameOf(r.p.model.CurrentModeName), r.p.rules.files.formatKind,
                     r.p.screen.LastItemIndex,
                     [&](std::span<const uint8_t> b) { s.append(b.begin(), b.end()); });
  return s;
}

// Byte offsets where two images differ.
std::vector<size_t> Differences(const std::string& a, const std::string& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

}  // namespace

// F1 answered Y sends the stream of the values on screen, saves them (only
// currentIndex fields change) and quits with message 9, in either format kind;
// N and Esc change nothing.
TEST(SendCommand, AnswersAndWhatReachesThePrinter) {
  struct Case {
    ProgramKind kind;
    uint16_t answer;
    bool sends;
  } cases[] = {
      {ProgramKind::Bootdesk, Ch('y'), true},
      {ProgramKind::Livedsk, Ch('Y'), true},
      {ProgramKind::Bootdesk, Ch('n'), false},
      {ProgramKind::Livedsk, key::Esc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 1000 + c.answer);
    Rig r(c.kind);
    qbtest::ImageModel m = qbtest::Chain(4);
    m.mode = "PJL";
    std::string name = Enter(r, m, c.kind);
    std::string before = ReadAll(r, name);
    Keys(r, {key::Down, key::Enter, key::Down, key::Enter});  // item 1: "Off"
    ASSERT_EQ(r.p.main.SettingsChanged, 1);
    std::string expected = StreamOf(r);
    r.con.TakeOutput();
    Keys(r, {key::F1, c.answer});
    std::string question = MessageText(r.p.rules, MsgSendQuestion);
    EXPECT_NE(r.con.Output().find(question), std::string::npos);
    EXPECT_EQ(r.p.main.quit, c.sends);
    EXPECT_EQ(r.p.main.ExitMessage, c.sends ? 9 : 0);
    EXPECT_EQ(r.ports.BytesOf(0), c.sends ? expected : "");
    std::string after = ReadAll(r, name);
    if (!c.sends) {
      EXPECT_EQ(after, before);
      continue;
    }
    // Only item 1's currentIndex (2 bytes) changed.
    std::vector<size_t> diff = Differences(before, after);
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(after[diff[0]]), 1);
  }
}

// A failed send shows message 6, saves nothing, stays on the screen and keeps
// SettingsChanged, so F10 still asks.
TEST(SendCommand, FailedSendKeepsEverything) {
  Rig r;
  std::string name = Enter(r, qbtest::Chain(3));
  std::string before = ReadAll(r, name);
  Keys(r, {key::Enter, key::Down, key::Enter});
  r.ports.Printer(0).finishFails = true;
  r.con.TakeOutput();
  Keys(r, {key::F1, Ch('y'), key::Enter});
  EXPECT_NE(r.con.Output().find(MessageText(r.p.rules, MsgPrinterNotReady)), std::string::npos);
  EXPECT_FALSE(r.p.main.leave);
  EXPECT_EQ(r.p.main.ExitMessage, 0);
  EXPECT_EQ(r.p.main.SettingsChanged, 1);
  EXPECT_EQ(ReadAll(r, name), before);
  EXPECT_EQ(r.Row(20), "Help of item 0");
  r.con.TakeOutput();
  Keys(r, {key::F10, key::Esc});
  EXPECT_NE(r.con.Output().find(MessageText(r.p.rules, MsgBackQuestion)), std::string::npos);
}

// A save that fails after the printer got the settings is told with message
// 2; the program still quits with message 9, and what stands under the
// model's name is left alone.
TEST(SendCommand, FailedSaveIsToldAndLeavesTheFile) {
  Rig r;
  qbtest::ImageModel m = qbtest::Chain(3);
  m.mode = "PJL";
  std::string name = Enter(r, m);
  // The model file is replaced by a folder: no file can be renamed over it.
  std::filesystem::remove(r.dir / name);
  std::filesystem::create_directory(r.dir / name);
  std::filesystem::path inside = std::filesystem::path(r.dir / name) / "keep";
  std::ofstream(inside) << "kept";
  r.con.TakeOutput();
  Keys(r, {key::F1, Ch('y'), key::Enter});
  EXPECT_NE(r.con.Output().find(MessageText(r.p.rules, MsgModelFileError)), std::string::npos);
  EXPECT_TRUE(r.p.main.quit);
  EXPECT_EQ(r.p.main.ExitMessage, 9);
  // Nothing else would tell that the settings were not stored.
  EXPECT_EQ(r.p.main.report,
            name + ": not saved: Is a directory (the printer did receive the settings)");
  EXPECT_TRUE(std::filesystem::is_directory(r.dir / name));
  EXPECT_TRUE(std::filesystem::exists(inside));
  EXPECT_FALSE(r.ports.BytesOf(0).empty());
}

// F3: Y resets, N and Esc do nothing; SettingsChanged is never touched.
TEST(ResetCommand, AnswersAndSettingsChanged) {
  for (uint16_t answer : {Ch('Y'), Ch('n'), key::Esc}) {
    Rig r;
    qbtest::ImageModel m = qbtest::Chain(5);
    m.items[2].current = 1;  // "Off": the chain ends after item 2
    Enter(r, m);
    r.p.main.SettingsChanged = 1;
    Keys(r, {key::F3, answer});
    Pos item2 = ItemAt(r.p.image(), 2);
    EXPECT_EQ(CurrentIndexOf(r.p.image(), item2), answer == Ch('Y') ? 0 : 1);
    EXPECT_EQ(r.p.main.SettingsChanged, 1);
    EXPECT_EQ(r.Cells(7, 3, 5), answer == Ch('Y') ? "Item3" : std::string(5, ' '));
  }
}

// F3 on page 1 of a 40-item chain keeps page 1 with the cursor on its first
// cell and exactly one highlight there.
TEST(ResetCommand, PageOneStaysWithTheCursorOnItsFirstCell) {
  Rig r;
  Enter(r, qbtest::Chain(40));
  Keys(r, {key::PgDn, key::Down, key::Down, key::Right});
  ASSERT_EQ(r.p.screen.cursor.page, 1);
  Keys(r, {key::F3, Ch('y')});
  EXPECT_EQ(r.p.screen.cursor.page, 1);
  EXPECT_EQ(r.p.screen.cursor.column, 0);
  EXPECT_EQ(r.p.screen.cursor.row, 0);
  int highlighted = 0;
  for (int row = 4; row <= 17; ++row)
    for (int column = 1; column <= 80; ++column)
      if (r.Attr(column, row) & 0xF0) ++highlighted;
  EXPECT_EQ(highlighted, 15);
  EXPECT_NE(r.Attr(3, 4) & 0xF0, 0);
  EXPECT_EQ(r.Cells(4, 3, 6), "Item28");
}

// Four items, none of them at its default, which is never the first value.
// "Item0" at its default "Far" skips "Item1", which is then off the chain both
// now and by the defaults, so only a walk over the stored items resets it;
// "Item3" is the last one stored.
qbtest::ImageModel AwayFromDefaults() {
  auto values = [](std::initializer_list<const char*> names) {
    std::vector<qbtest::ImageValue> out;
    uint16_t id = 1;
    for (const char* n : names)
      out.push_back({.id = id++, .name = n, .link = qbtest::kLinkNextStored});
    return out;
  };
  qbtest::ImageModel m;
  m.printer = "P1";
  m.mode = "CODEX";
  m.items = {
      {.id = 100,
       .name = "Item0",
       .keyword = "K",
       .help = "H",
       .current = 1,
       .def = 1,
       .values = values({"Near", "Far"})},
      {.id = 101,
       .name = "Item1",
       .keyword = "K",
       .help = "H",
       .current = 2,
       .def = 1,
       .values = values({"P", "Q", "R"})},
      {.id = 102,
       .name = "Item2",
       .keyword = "K",
       .help = "H",
       .current = 0,
       .def = 1,
       .values = values({"S", "T"})},
      {.id = 103,
       .name = "Item3",
       .keyword = "K",
       .help = "H",
       .current = 2,
       .def = 1,
       .values = values({"U", "V", "W"})},
  };
  m.items[0].values[1].link = 2;
  return m;
}

// F3 resets every stored item, those off the chain and the last one too:
// the grid shows the chain the defaults give, and an item that a later
// choice brings onto the chain comes with its default value.
TEST(ResetCommand, EveryStoredItemIsReset) {
  Rig r;
  Enter(r, qbtest::BuildModelImage(AwayFromDefaults()).image);
  Keys(r, {key::F3, Ch('y')});
  ImageView v = r.p.image();
  Pos item = FirstItem(v);
  for (uint16_t i = 0; i < ItemCountOf(v); ++i, item = NextStoredItem(v, item))
    EXPECT_EQ(CurrentIndexOf(v, item), DefaultIndexOf(v, item)) << "Item" << i;
  EXPECT_EQ(r.Cells(4, 3, 5), "Item0");
  EXPECT_EQ(r.Cells(5, 3, 5), "Item2");
  EXPECT_EQ(r.Cells(6, 3, 5), "Item3");
  EXPECT_EQ(r.Cells(6, 20, 2), "V ");
  // "Near" brings Item1 onto the chain, at its default "Q".
  Keys(r, {key::Enter, key::Up, key::Enter});
  EXPECT_EQ(r.Cells(5, 3, 5), "Item1");
  EXPECT_EQ(r.Cells(5, 20, 2), "Q ");
}
