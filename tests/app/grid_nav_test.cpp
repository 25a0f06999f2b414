// Cursor moves over the ItemGrid and page switches, run as key scripts on chains
// of different lengths: where the cursor ends, and that exactly one field is lit.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "model/model_file.h"
#include "tests/app/nav_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using namespace qb::key;

struct MoveCase {
  const char* name;
  int items;
  std::vector<uint16_t> keys;
  int item;  // 1-based chain position the cursor must end on
  int8_t column, row;
  uint8_t page;
};

// Names the case in test output.
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

// The head keys, then Down n times, then the tail keys.
std::vector<uint16_t> Downs(int n, std::vector<uint16_t> tail = {},
                            std::vector<uint16_t> head = {}) {
  std::vector<uint16_t> keys = head;
  keys.insert(keys.end(), static_cast<size_t>(n), Down);
  keys.insert(keys.end(), tail.begin(), tail.end());
  return keys;
}

const MoveCase kMoves[] = {
    {"one_up", 1, {Up}, 1, 0, 0, 0},
    {"one_down", 1, {Down}, 1, 0, 0, 0},
    {"one_left_right", 1, {Left, Right, Down, Up}, 1, 0, 0, 0},
    {"fourteen_left", 14, {Left}, 1, 0, 0, 0},
    {"fourteen_right", 14, {Down, Right}, 2, 0, 1, 0},
    {"fourteen_down_to_last", 14, Downs(13), 14, 0, 13, 0},
    {"fourteen_down_wraps", 14, Downs(14), 1, 0, 0, 0},
    {"fourteen_up_wraps", 14, {Up}, 14, 0, 13, 0},
    {"twenty_right_row5", 20, Downs(5, {Right}), 20, 2, 5, 0},
    {"twenty_left_row5", 20, Downs(5, {Left}), 20, 2, 5, 0},
    {"twenty_right_row6_stays", 20, Downs(6, {Right}), 7, 0, 6, 0},
    {"twenty_left_row6_stays", 20, Downs(6, {Left}), 7, 0, 6, 0},
    {"twenty_right_and_back", 20, Downs(5, {Right, Right}), 6, 0, 5, 0},
    {"twenty_down_from_last", 20, Downs(5, {Right, Down}), 1, 0, 0, 0},
    {"twenty_up_from_first", 20, {Up}, 20, 2, 5, 0},
    {"twenty_down_into_right", 20, Downs(14), 15, 2, 0, 0},
    {"twenty_up_into_left", 20, Downs(14, {Up}), 14, 0, 13, 0},
    {"twentyeight_up_from_first", 28, {Up}, 28, 2, 13, 0},
    {"twentyeight_down_from_last", 28, {Up, Down}, 1, 0, 0, 0},
    {"twentyeight_no_second_page", 28, {Down, PgDn, PgUp}, 2, 0, 1, 0},
    {"twentynine_down_from_28", 29, {Up, Down}, 29, 0, 0, 1},
    {"forty_down_to_page1", 40, {Up, Down}, 29, 0, 0, 1},
    {"forty_down_from_40", 40, Downs(12, {}, {PgDn}), 29, 0, 0, 1},
    {"forty_last_of_page1", 40, Downs(11, {}, {PgDn}), 40, 0, 11, 1},
    {"forty_up_from_29", 40, {PgDn, Up}, 28, 2, 13, 0},
    {"forty_up_from_1", 40, {Up}, 28, 2, 13, 0},
    {"forty_page1_right_stays", 40, {PgDn, Down, Right}, 30, 0, 1, 1},
    {"forty_up_twice_from_29", 40, {PgDn, Up, Up}, 27, 2, 12, 0},
    {"forty_pgdn", 40, {Down, PgDn}, 29, 0, 0, 1},
    {"forty_pgup_back", 40, {PgDn, Down, PgUp}, 1, 0, 0, 0},
    {"sixty_left_up_on_page1", 60, {PgDn, Left, Up}, 42, 0, 13, 1},
    {"sixty_last_of_page1", 60, Downs(27, {}, {PgDn}), 56, 2, 13, 1},
    {"sixty_down_from_56_wraps", 60, Downs(28, {}, {PgDn}), 29, 0, 0, 1},
    {"sixty_right_on_page1", 60, {PgDn, Right, Down}, 44, 2, 1, 1},
};

class GridMoves : public NavTest, public ::testing::WithParamInterface<MoveCase> {};

// After every key one 15-cell field is lit, at the cursor's place; the script ends on
// the expected item, and the help line shows that item's help.
TEST_P(GridMoves, EndsOnItemWithOneHighlight) {
  const MoveCase& c = GetParam();
  Load(ChainSpecs(c.items));
  for (size_t i = 0; i < c.keys.size(); ++i) {
    Run({c.keys[i]});
    const GridCursor& g = p.screen.cursor;
    std::vector<Highlight> lit = Highlights();
    ASSERT_EQ(lit.size(), 1u) << "after key " << i;
    EXPECT_EQ(lit[0].length, 15) << "after key " << i;
    EXPECT_EQ(lit[0].column, HighlightColumn(g.column)) << "after key " << i;
    EXPECT_EQ(lit[0].row, 4 + g.row) << "after key " << i;
    ASSERT_NE(CursorItem(), kNone) << "after key " << i;
  }
  const GridCursor& g = p.screen.cursor;
  EXPECT_EQ(g.column, c.column);
  EXPECT_EQ(g.row, c.row);
  EXPECT_EQ(g.page, c.page);
  std::string name = "Item" + std::to_string(c.item);
  EXPECT_EQ(ItemNameOf(p.image(), CursorItem()), name);
  EXPECT_EQ(TextAt(1, 20, static_cast<int>(name.size()) + 8), "Help of " + name);
  EXPECT_EQ(con.BeepCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Chains, GridMoves, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// An arrow key rewrites no grid text: it only moves the highlight (and the help line).
TEST_F(GridMoves, ArrowWritesNoGridText) {
  Load(ChainSpecs(20));
  con.TakeOutput();
  Run({Down, Right, Up, Left});
  std::string out = con.TakeOutput();
  for (int row = 4; row <= 17; ++row) {
    char at[16];
    std::snprintf(at, sizeof at, "\x1b[%02d;", row);
    EXPECT_EQ(out.find(at), std::string::npos) << "grid row " << row << " rewritten";
  }
}

// A page switch redraws every slot of the new page and nothing of page 0 remains.
TEST_F(GridMoves, SwitchPageRewritesEverySlot) {
  Load(ChainSpecs(60));
  con.TakeOutput();
  Run({PgDn});
  std::string out = con.TakeOutput();
  for (int n = 29; n <= 56; ++n)
    EXPECT_NE(out.find("Item" + std::to_string(n)), std::string::npos) << n;
  for (int row = 1; row <= 25; ++row) {
    std::string text = con.Screen().RowBytes(row);
    EXPECT_EQ(text.find("Item57"), std::string::npos);
    EXPECT_EQ(text.find("Item1 "), std::string::npos);
  }
  EXPECT_EQ(p.screen.PageLastSlot, 27);
  EXPECT_EQ(p.screen.LastItemIndex, 56);
  // Back and forth again: still one highlight, on the first item of page 0.
  Run({PgUp});
  EXPECT_EQ(p.screen.cursor.page, 0);
  EXPECT_EQ(Highlights().size(), 1u);
  EXPECT_EQ(TextAt(3, 4, 5), "Item1");
}

}  // namespace
}  // namespace qbtest
