// The selection screen: the lists built from the Catalogue, the highlight, the
// keys, and what a choice leaves (names, NavLevel, the SelectionFile).
#include "console/selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/terminal.h"
#include "model/catalogue.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using qbtest::G;
using qbtest::Rig;

namespace {

// Writes a one-item model file of the printer and mode into the rig's directory.
void AddModel(const Rig& r, const std::string& file, const std::string& printer,
              const std::string& mode) {
  qbtest::ImageModel m = qbtest::Chain(1);
  m.printer = printer;
  m.mode = mode;
  r.dir.Write(file, qbtest::ImageOf(m));
}

// Attribute of a highlighted cell on the fresh selection screen.
uint8_t Highlighted() {
  return 0x70;
}

}  // namespace

// The printer list: the first ten distinct non-empty names in Catalogue order,
// two rows of five, the frame and the legend; the first name highlighted.
TEST(Selection, PrinterListShowsFirstTenDistinctNames) {
  Rig r;
  const char* printers[] = {"P01", "P02", "P01", "",    "P03", "P04", "P05",
                            "P06", "P07", "P08", "P09", "P10", "P11"};
  int i = 0;
  for (const char* name : printers) {
    char file[32];
    std::snprintf(file, sizeof file, "M%02d.STA", i++);
    AddModel(r, file, name, "CODEX");
  }
  r.con.PushKeys({key::Esc});
  EXPECT_EQ(RunSelection(r.p, true), SelectionCancelled);
  EXPECT_EQ(r.p.selection.ListCount, 10);
  EXPECT_EQ(r.Row(4), " 选择您需要设置的打印机");
  std::string six = r.con.Screen().RowBytes(6), seven = r.con.Screen().RowBytes(7);
  EXPECT_EQ(six.substr(2, 3), "P01");
  EXPECT_EQ(six.substr(17, 3), "P02");
  EXPECT_EQ(six.substr(32, 3), "P03");
  EXPECT_EQ(six.substr(62, 3), "P05");
  EXPECT_EQ(seven.substr(2, 3), "P06");
  EXPECT_EQ(seven.substr(62, 3), "P10");
  EXPECT_EQ(r.con.Output().find("P11"), std::string::npos);
  EXPECT_EQ(r.con.Screen().RowBytes(5), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(six.front(), '\xBA');
  EXPECT_EQ(six.back(), '\xBA');
  EXPECT_EQ(r.con.Screen().RowBytes(8), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(r.con.Screen().RowBytes(21), std::string(80, '\xCD'));
  EXPECT_EQ(r.Row(22), " 回车: 肯定      ESC : 退出");
  EXPECT_EQ(r.Attr(3, 6), Highlighted());
  EXPECT_EQ(r.Attr(17, 6), Highlighted());
  EXPECT_NE(r.Attr(18, 6), Highlighted());
  EXPECT_FALSE(r.p.catalogue.CatalogueBuilt);  // freed after Esc
}

// Moves: refused moves beep, Right runs from slot 4 into the second row.
TEST(Selection, MovesAndRefusals) {
  struct Case {
    int names;
    std::initializer_list<uint16_t> keys;
    int slot;
    int beeps;
  } cases[] = {
      {3, {key::Up, key::Down, key::Left}, 0, 3},
      {3, {key::Right, key::Right, key::Right}, 2, 1},
      {7, {key::Right, key::Right, key::Right, key::Right, key::Right}, 5, 0},
      {7, {key::Down, key::Right, key::Right, key::Up}, 1, 1},
      {7, {key::Right, key::Left, key::Left}, 0, 1},
      {7, {key::F10, key::F1, uint16_t{0x1E61}}, 0, 3},
  };
  for (const Case& c : cases) {
    Rig r;
    for (int i = 0; i < c.names; ++i)
      AddModel(r, "M" + std::to_string(i) + ".STA", "P" + std::to_string(i), "CODEX");
    r.con.PushKeys(c.keys);
    EXPECT_THROW(RunSelection(r.p, true), KeysExhausted);
    EXPECT_EQ(r.p.selection.ListSelection, c.slot);
    EXPECT_EQ(r.con.BeepCount(), c.beeps);
    // Exactly one slot is highlighted, across its 15 cells.
    for (int s = 0; s < 10; ++s) {
      uint8_t want = s == c.slot ? Highlighted() : 0x07;
      for (int cell = 0; cell < 15; ++cell)
        ASSERT_EQ(r.Attr(kListColumns[s % 5] + cell, s < 5 ? 6 : 7), want) << s;
    }
  }
}

// The mode list of the chosen printer, F10 back to the printer list with that
// printer highlighted, Enter on a mode naming the model file and remembering it.
TEST(Selection, ModeListBackAndChoice) {
  Rig r;
  AddModel(r, "A1.STA", "PA", "CODEX");
  AddModel(r, "B1.STA", "PB", "PJL");
  AddModel(r, "B2.STA", "PB", "");
  AddModel(r, "B3.STA", "PB", "ESC/X");
  r.con.PushKeys({key::Right, key::Enter});
  ASSERT_EQ(RunSelection(r.p, true), CatalogueOk);
  EXPECT_STREQ(r.p.model.CurrentPrinterName, "PB");

  r.con.PushKeys({key::F10});
  ASSERT_EQ(RunSelection(r.p, false), CatalogueOk);
  EXPECT_EQ(r.Row(4), " 选择打印机模式。");
  EXPECT_EQ(r.Row(22), " 回车: 肯定      ESC : 退出       F10 : 前");
  EXPECT_EQ(r.p.selection.ListCount, 2);  // the empty mode name is not listed
  EXPECT_EQ(r.Cells(2, 38, 2), "PB");     // the header names the printer
  EXPECT_EQ(r.p.main.NavLevel, 0);

  EXPECT_THROW(RunSelection(r.p, false), KeysExhausted);
  EXPECT_EQ(r.p.selection.ListSelection, 1);  // PB highlighted again
  EXPECT_EQ(r.Attr(18, 6), Highlighted());
  EXPECT_EQ(r.Attr(3, 6), 0x07);
  EXPECT_EQ(r.Cells(2, 38, 2), "  ");  // the header shows no printer while it is chosen
  std::memcpy(r.p.model.CurrentPrinterName, "PB", 3);  // as the Enter on PB leaves it
  r.p.main.NavLevel = 1;

  r.con.PushKeys({key::Right, key::Enter});
  ASSERT_EQ(RunSelection(r.p, false), CatalogueOk);
  EXPECT_EQ(r.p.main.NavLevel, 2);
  EXPECT_STREQ(r.p.model.CurrentModeName, "ESC/X");
  EXPECT_STREQ(r.p.model.ModelFileName, "B3.STA");
  // The choice is recorded once its model has loaded, not before.
  EXPECT_FALSE(std::filesystem::exists(r.dir / "BOOTDESK.DEF"));
  EXPECT_TRUE(r.p.main.rememberChoice);
  EXPECT_EQ(r.Cells(2, 58, 5), "ESC/X");
  EXPECT_EQ(r.Row(6), "");  // the list area was cleared
}

// Esc on the mode list ends the selection and frees the Catalogue.
TEST(Selection, EscOnModeList) {
  Rig r;
  AddModel(r, "A1.STA", "PA", "CODEX");
  r.con.PushKeys({key::Enter, key::Esc});
  ASSERT_EQ(RunSelection(r.p, true), CatalogueOk);
  EXPECT_EQ(RunSelection(r.p, false), SelectionCancelled);
  EXPECT_FALSE(r.p.catalogue.CatalogueBuilt);
}

// No model file: code 7 before any list is drawn.
TEST(Selection, NoModelFiles) {
  Rig r;
  AddModel(r, "ONLY.GAP", "PA", "Gap setting");  // GAP files alone do not count
  EXPECT_EQ(RunSelection(r.p, true), NoModelFiles);
  EXPECT_EQ(r.con.Output(), "");
}

// Every printer name empty: an empty list, every move beeps, Enter goes on.
TEST(Selection, EmptyNamesOnly) {
  Rig r;
  AddModel(r, "A.STA", "", "CODEX");
  AddModel(r, "B.STA", "", "PJL");
  r.con.PushKeys({key::Right, key::Left, key::Down, key::Enter});
  ASSERT_EQ(RunSelection(r.p, true), CatalogueOk);
  EXPECT_EQ(r.p.selection.ListCount, 0);
  EXPECT_EQ(r.con.BeepCount(), 3);
  EXPECT_EQ(r.p.main.NavLevel, 1);
  EXPECT_STREQ(r.p.model.CurrentPrinterName, "");
}
