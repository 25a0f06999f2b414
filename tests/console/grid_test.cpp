// The ItemGrid: slots and colours, the grid extent, the caches, the blank fill
// and that a shorter or longer text never leaves characters behind.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using qbtest::Rig;

namespace {

const std::string kEsc = "\x1b";

std::string At(int column, int row) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\x1b[%02d;%02dH", row, column);
  return buf;
}

// The blank fill of slot s.
std::string Fill(int slot) {
  return At(slot < 14 ? 2 : 39, 4 + slot % 14) + std::string(35, ' ');
}

// A grid row as shown: the left slot and, when given, the right slot.
std::string GridRow(const std::string& name, const std::string& value,
                    const std::string& right = "", const std::string& rightValue = "") {
  auto slot = [](const std::string& n, const std::string& v) {
    return n + std::string(15 - n.size(), ' ') + ": " + v;
  };
  std::string row = "  " + slot(name, value);
  if (right.empty()) return row;
  row += std::string(39 - row.size(), ' ');
  return row + slot(right, rightValue);
}

}  // namespace

// Grid extent after drawing page 0 or page 1 of chains of several lengths.
TEST(ItemGrid, Extent) {
  struct Case {
    int items;
    uint8_t page;
    uint8_t secondPage, pageLastSlot, lastItemIndex;
  } cases[] = {
      {1, 0, 0, 0, 0},    {20, 0, 0, 19, 19}, {28, 0, 0, 27, 27}, {29, 0, 1, 27, 28},
      {56, 0, 1, 27, 55}, {57, 0, 1, 27, 56}, {60, 0, 1, 27, 56}, {29, 1, 1, 0, 28},
      {40, 1, 1, 11, 39}, {60, 1, 1, 27, 56},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Load(qbtest::Chain(c.items));
    r.p.screen.cursor.page = c.page;
    r.p.screen.SecondPageExists = 1;  // as left by the drawing of page 0
    DrawItemGrid(r.p);
    SCOPED_TRACE(std::to_string(c.items) + " items, page " + std::to_string(c.page));
    EXPECT_EQ(r.p.screen.SecondPageExists, c.secondPage);
    EXPECT_EQ(r.p.screen.PageLastSlot, c.pageLastSlot);
    EXPECT_EQ(r.p.screen.LastItemIndex, c.lastItemIndex);
    EXPECT_EQ(r.p.screen.cursor.page, c.page);
  }
}

// 20 items: the slot layout, then blanks for slots 20-27 (right column, rows 10-17).
TEST(ItemGrid, TwentyItemsLayoutAndBlankFill) {
  Rig r;
  r.Load(qbtest::Chain(20));
  DrawItemGrid(r.p);
  EXPECT_EQ(r.Row(4), GridRow("Item0", "On", "Item14", "On"));
  EXPECT_EQ(r.Row(9), GridRow("Item5", "On", "Item19", "On"));
  EXPECT_EQ(r.Row(10), GridRow("Item6", "On"));
  EXPECT_EQ(r.Row(17), GridRow("Item13", "On"));
  std::string out = r.con.Output();
  std::string fill;
  for (int s = 20; s < 28; ++s) fill += Fill(s);
  EXPECT_EQ(out.substr(out.size() - fill.size()), fill);
}

// A second drawing of the same page writes nothing but the blank fill.
TEST(ItemGrid, CachesSkipUnchangedSlots) {
  for (int n : {20, 28}) {
    Rig r;
    r.Load(qbtest::Chain(n));
    DrawItemGrid(r.p);
    r.con.TakeOutput();
    DrawItemGrid(r.p);
    std::string fill;
    for (int s = n; s < 28; ++s) fill += Fill(s);
    EXPECT_EQ(r.con.Output(), fill) << n;
  }
}

// A changed value rewrites only that value field; a changed item at an index
// rewrites its name and value.
TEST(ItemGrid, RewritesOnlyWhatChanged) {
  Rig r;
  r.Load(qbtest::Chain(3));
  DrawItemGrid(r.p);
  r.con.TakeOutput();
  ImageView v = r.p.image();
  SetCurrentIndex(v, ItemAt(v, 1), 1);  // "Off" ends the chain after item 1
  DrawItemGrid(r.p);
  std::string want = At(19, 5) + " Off" + std::string(14, ' ');
  for (int s = 2; s < 28; ++s) want += Fill(s);
  EXPECT_EQ(r.con.Output(), want);
  EXPECT_EQ(r.Row(6), "");
}

// 60 items: page 1 shows items 29 to 56 (indices 28-55); the rest appear nowhere.
TEST(ItemGrid, SixtyItemsSecondPage) {
  Rig r;
  r.Load(qbtest::Chain(60));
  r.p.screen.cursor.page = 1;
  DrawItemGrid(r.p);
  EXPECT_EQ(r.Cells(4, 3, 6), "Item28");
  EXPECT_EQ(r.Cells(17, 40, 6), "Item55");
  EXPECT_EQ(r.con.Output().find("Item56"), std::string::npos);
  EXPECT_EQ(r.con.Output().find("Item27"), std::string::npos);
}

// Page 1 of a chain that has shrunk to one page draws page 0 and moves the cursor there.
TEST(ItemGrid, ShrunkChainFallsBackToPageZero) {
  Rig r;
  r.Load(qbtest::Chain(28));
  r.p.screen.cursor.page = 1;
  DrawItemGrid(r.p);
  EXPECT_EQ(r.p.screen.cursor.page, 0);
  EXPECT_EQ(r.Cells(4, 3, 5), "Item0");
  EXPECT_EQ(r.p.screen.SecondPageExists, 0);
  EXPECT_EQ(r.p.screen.LastItemIndex, 27);
}

// An emphasised name is red and its padding and value are white; exact slot bytes.
TEST(ItemGrid, EmphasisedNameExactBytes) {
  Rig r;
  qbtest::ImageModel m = qbtest::Chain(1);
  m.items[0].flags = kEmphasised;
  r.Load(m);
  DrawItemGrid(r.p);
  std::string slot = At(3, 4) + kEsc + "[31m" + "Item0" + kEsc + "[37m" + std::string(10, ' ') +
                     ":" + At(19, 4) + " On" + std::string(15, ' ');
  EXPECT_EQ(r.con.Output().substr(0, slot.size()), slot);
  EXPECT_EQ(r.Attr(3, 4), qbtest::AttrOf("\x1b[31m"));
  EXPECT_EQ(r.Attr(8, 4), qbtest::AttrOf("\x1b[37m"));
  EXPECT_EQ(r.Attr(20, 4), qbtest::AttrOf("\x1b[37m"));
}

// A shorter name or value replacing a longer one at the same index leaves nothing behind.
TEST(ItemGrid, ShorterTextsLeaveNoLeftovers) {
  Rig r;
  r.Load(
      qbtest::ScreenModel({qbtest::ScreenItem(1, "Switch", {{1, "ALongValueName1"}, {2, "x", 2}}),
                           qbtest::ScreenItem(2, "AVeryLongName15", {{1, "Wide value here"}}),
                           qbtest::ScreenItem(3, "B", {{1, "On"}})}));
  DrawItemGrid(r.p);
  EXPECT_EQ(r.Row(5), GridRow("AVeryLongName15", "Wide value here"));
  ImageView v = r.p.image();
  SetCurrentIndex(v, FirstItem(v), 1);  // the chain now skips the long item
  DrawItemGrid(r.p);
  EXPECT_EQ(r.Row(4), GridRow("Switch", "x"));
  EXPECT_EQ(r.Row(5), GridRow("B", "On"));
  EXPECT_EQ(r.Row(6), "");
}

// A long value of a ListKind item in the left column stops at column 36 and
// leaves the right column's name alone.
TEST(ItemGrid, LongListValueStaysInItsSlot) {
  Rig r;
  qbtest::ImageModel m = qbtest::Chain(15);
  m.items[0].flags = kListKind;
  m.items[0].values = {{1, "v"}, {2, "ListValueName15"}};
  r.Load(m);
  DrawItemGrid(r.p);
  ImageView v = r.p.image();
  SetCurrentIndex(v, FirstItem(v), 1);
  r.con.TakeOutput();
  DrawItemGrid(r.p);
  EXPECT_EQ(r.con.Output().substr(0, 8 + 18), At(19, 4) + " ListValueName15  ");
  EXPECT_EQ(r.Cells(4, 37, 3), "   ");
  EXPECT_EQ(r.Cells(4, 40, 6), "Item14");
}

// GB2312 names and values take two cells a character and are padded after them.
TEST(ItemGrid, GbNamesInTheirCells) {
  Rig r;
  r.Load(qbtest::ScreenModel(
      {qbtest::ScreenItem(1, qbtest::G("纸张大小"), {{1, qbtest::G("一二三四五六七")}})}));
  DrawItemGrid(r.p);
  EXPECT_EQ(r.Cells(4, 3, 16), qbtest::G("纸张大小") + std::string(7, ' ') + ":");
  EXPECT_EQ(r.Cells(4, 19, 18), " " + qbtest::G("一二三四五六七") + "   ");
}
