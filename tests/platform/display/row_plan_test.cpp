// The row planner on rows described glyph by glyph, with a small cost model
// (moves by their distance, a look change of five bytes, erases and repeats
// of four, a clear to the line's end of three): the cheapest paint it finds,
// and that the steps it gives leave every glyph right.
#include "platform/host/display/row_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qbtest {
using namespace qb;
namespace {

// Costs with a line's start at column 0 and every move priced by its length.
class ModelCosts : public RowCosts {
 public:
  int entry = 0;          // the column the cursor is in, on the row
  bool clearable = true;  // the row past the glyphs is blank
  bool repeats = true;    // the terminal has rep
  int Enter(int x) override { return Across(entry, x); }
  int Across(int from, int to) override {
    if (from == to) return 0;
    if (to == 0) return 1;  // a carriage return
    int d = to > from ? to - from : from - to;
    return d == 1 ? 1 : d < 10 ? 4 : 5;
  }
  int Change(int pen, int attr) override { return pen == attr ? 0 : 5; }
  int Background(int pen) override { return pen == kEntryPen ? 0 : pen / 16; }
  int Erase(int, int) override { return 4; }
  int ClearToEnd(int, int) override { return clearable ? 3 : 0; }
  int Repeat(int, int) override { return repeats ? 4 : 0; }
  int Leave(int, bool) override { return 0; }
};

// A row from a text: a letter is a glyph to write (upper case: one that
// shows right already), '_' a blank to write, '.' a blank that shows right;
// all in attribute 0x07 unless attrs gives one per glyph.
std::vector<RowUnit> Row(const std::string& text, const std::vector<int>& attrs = {}) {
  std::vector<RowUnit> units;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    RowUnit u;
    u.x = static_cast<int16_t>(i);
    u.attr = static_cast<uint8_t>(attrs.empty() ? 0x07 : attrs[i]);
    u.background = static_cast<uint8_t>(u.attr / 16);
    u.blank = c == '_' || c == '.';
    u.must = c == '_' || (c >= 'a' && c <= 'z');
    u.repeatable = true;
    u.code = u.blank ? U' ' : static_cast<char32_t>(c | 0x20);
    units.push_back(u);
  }
  return units;
}

// Whether the steps write or erase every glyph that must be written.
bool LeavesAllRight(std::vector<RowUnit> units, const RowPaint& paint) {
  RowPlanner::Apply(paint, units.data(), static_cast<int>(units.size()));
  for (const RowUnit& u : units)
    if (u.must) return false;
  return true;
}

int Count(const RowPaint& paint, RowOp op) {
  int n = 0;
  for (int i = 0; i < paint.count; ++i) n += paint.steps[i].op == op;
  return n;
}

TEST(RowPlan, FindsTheCheapestPaintOfEachShape) {
  struct Case {
    const char* what;
    std::string row;
    int entry;
    int cost;
    RowOp uses;  // a step the paint must hold
  } cases[] = {
      {"a gap of three written again rather than moved over", "abCDEf", 0, 6, RowOp::kWrite},
      {"a long gap moved over", "abCDEFGHIJKLMf", 0, 8, RowOp::kMove},
      {"blanks to the line's end cleared", "ab________________", 0, 5, RowOp::kClearToEnd},
      {"the same glyph repeated", "aaaaaaaaaa", 0, 5, RowOp::kRepeat},
      {"blanks between text repeated", "_a_______b_______c", 0, 14, RowOp::kRepeat},
      {"a row of old text cleared and its new text written", "a_________b_________c_________", 0,
       14, RowOp::kClearToEnd},
      {"blanks before text that shows right erased", "a__________B", 0, 5, RowOp::kErase},
      {"the paint starts where the cursor is", "ABCde", 3, 2, RowOp::kWrite},
  };
  RowPlanner planner;
  for (const Case& c : cases) {
    ModelCosts costs;
    costs.entry = c.entry;
    std::vector<RowUnit> units = Row(c.row);
    RowPaint paint;
    ASSERT_TRUE(
        planner.Plan(units.data(), static_cast<int>(units.size()), 0x07, nullptr, costs, &paint))
        << c.what;
    EXPECT_EQ(paint.cost, c.cost) << c.what;
    EXPECT_GT(Count(paint, c.uses), 0) << c.what;
    EXPECT_TRUE(LeavesAllRight(units, paint)) << c.what;
  }
}

// Without a clear to the line's end, rep or a move that pays, the paint
// writes what it must, glyph by glyph.
TEST(RowPlan, WritesGlyphsWhereNothingElsePays) {
  ModelCosts costs;
  costs.clearable = false;
  costs.repeats = false;
  std::vector<RowUnit> units = Row("abc");
  RowPlanner planner;
  RowPaint paint;
  ASSERT_TRUE(planner.Plan(units.data(), 3, 0x07, nullptr, costs, &paint));
  EXPECT_EQ(paint.cost, 3);
  EXPECT_EQ(Count(paint, RowOp::kWrite), 3);
  EXPECT_EQ(paint.endX, 3);
}

// Nothing to write: no paint.
TEST(RowPlan, ARowThatShowsRightNeedsNoPaint) {
  ModelCosts costs;
  std::vector<RowUnit> units = Row("ABC...");
  RowPlanner planner;
  RowPaint paint;
  EXPECT_FALSE(planner.Plan(units.data(), 6, 0x07, nullptr, costs, &paint));
}

// A paint of one look leaves the glyphs of the other for later, and the
// look change is paid where a glyph needs it.
TEST(RowPlan, APaintOfOneLookLeavesTheOthers) {
  ModelCosts costs;
  costs.clearable = false;
  std::vector<RowUnit> units = Row("abab", {0x0E, 0x07, 0x0E, 0x07});
  bool allowed[] = {true, false, true, false};
  RowPlanner planner;
  RowPaint paint;
  ASSERT_TRUE(planner.Plan(units.data(), 4, 0x07, allowed, costs, &paint));
  EXPECT_EQ(paint.cost, 5 + 1 + 1 + 1);  // the change, a, a move over b, a
  EXPECT_EQ(paint.pen, 0x0E);
  RowPlanner::Apply(paint, units.data(), 4);
  EXPECT_FALSE(units[0].must);
  EXPECT_TRUE(units[1].must);
  EXPECT_FALSE(units[2].must);
  EXPECT_TRUE(units[3].must);
}

}  // namespace
}  // namespace qbtest
