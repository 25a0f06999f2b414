// The PickList: highlight moves and page turns over lists of different lengths,
// commit and Esc, the frame leaving no trace, and chain changes after a commit.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/settings_screen.h"
#include "app/shared_keys.h"
#include "console/dialogs.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/model_file.h"
#include "tests/app/nav_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using namespace qb::key;

constexpr int kLeftInterior = 20;  // first interior column of a frame over the left grid column

// The item the list edits, first in the chain, with n values "V1.1" ... "V1.n".
std::vector<ImageItem> ListModel(int n, uint16_t current) {
  std::vector<ImageItem> items = ChainSpecs(3);
  items[0] = PlainItem(1, n);
  items[0].current = current;
  return items;
}

class PickTest : public NavTest {
 protected:
  struct Seen {
    uint16_t top;
    int8_t row;
  };

  // Before every key read while the list is open: records PickTop and the row, and
  // checks that one list row is lit across its 15 cells and that every list row
  // shows the value of its index, or nothing past the last value.
  void WatchList(int interior, int valueCount) {
    con.beforeKey = [this, interior, valueCount] {
      if ((p.screen.cursor.column & 1) == 0) return;
      seen.push_back({p.screen.PickTop, p.screen.cursor.row});
      std::vector<Highlight> inList;
      for (const Highlight& h : Highlights())
        if (h.column >= interior && h.column < interior + 15) inList.push_back(h);
      ASSERT_EQ(inList.size(), 1u) << "after key " << seen.size() - 1;
      EXPECT_EQ(inList[0].column, interior);
      EXPECT_EQ(inList[0].length, 15);
      EXPECT_EQ(inList[0].row, 4 + p.screen.cursor.row);
      for (int r = 1; r <= 12; ++r) {
        int index = p.screen.PickTop + r - 1;
        std::string want = index < valueCount ? "V1." + std::to_string(index + 1) : "";
        want.resize(15, ' ');
        EXPECT_EQ(TextAt(interior, 4 + r, 15), want) << "list row " << r;
      }
    };
  }

  std::vector<Seen> seen;
};

struct ListCase {
  const char* name;
  int values;
  uint16_t current;
  std::vector<uint16_t> keys;  // ends with Enter (commit) or Esc
  uint16_t top;                // PickTop before the last key
  int8_t row;                  // list row before the last key
  uint16_t result;             // currentIndex after the list closed
  int beeps;
};

// Names the case in test output.
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

const ListCase kLists[] = {
    {"one_value", 1, 0, {Up, Down, PgUp, PgDn, Enter}, 0, 1, 0, 0},
    {"twelve_down_wraps", 12, 11, {Down, Enter}, 0, 1, 0, 0},
    {"twelve_up_wraps", 12, 0, {Up, Enter}, 0, 12, 11, 0},
    {"twelve_never_turns", 12, 3, {PgUp, PgDn, Enter}, 0, 4, 3, 0},
    {"thirteen_down_turns", 13, 11, {Down, Enter}, 12, 1, 12, 0},
    {"thirteen_down_returns", 13, 11, {Down, Down, Enter}, 0, 1, 0, 0},
    {"thirteen_up_from_first", 13, 0, {Up, Enter}, 12, 1, 12, 0},
    {"thirteen_pgup", 13, 5, {PgUp, Enter}, 12, 1, 12, 0},
    {"thirteen_pgdn", 13, 5, {PgDn, Enter}, 12, 1, 12, 0},
    {"twentyfour_pgdn", 24, 0, {PgDn, Enter}, 12, 1, 12, 0},
    {"twentyfour_pgdn_pgup", 24, 0, {PgDn, PgUp, Enter}, 0, 1, 0, 0},
    {"twenty_opens_second_page", 20, 15, {Enter}, 12, 4, 15, 0},
    {"twenty_up_to_first_page", 20, 12, {Up, Enter}, 0, 12, 11, 0},
    {"twenty_up_wraps_to_last", 20, 0, {Up, Enter}, 12, 8, 19, 0},
    {"twenty_down_past_last", 20, 19, {Down, Enter}, 0, 1, 0, 0},
    {"other_keys_beep", 3, 1, {F1, Right, Down, Esc}, 0, 3, 1, 2},
};

class PickLists : public PickTest, public ::testing::WithParamInterface<ListCase> {};

// Each key leaves one lit row showing the right page; the closing key commits the row
// under the highlight (Enter) or leaves the old value (Esc).
TEST_P(PickLists, MovesTurnsAndCommits) {
  const ListCase& c = GetParam();
  Load(ListModel(c.values, c.current));
  WatchList(kLeftInterior, c.values);
  std::vector<uint16_t> keys = c.keys;
  keys.insert(keys.begin(), Enter);
  for (uint16_t k : keys) con.PushKey(k);
  Run({});
  con.beforeKey = nullptr;
  ASSERT_EQ(seen.size(), c.keys.size());
  EXPECT_EQ(seen.back().top, c.top);
  EXPECT_EQ(seen.back().row, c.row);
  EXPECT_EQ(CurrentIndexOfItem(0), c.result);
  EXPECT_EQ(p.main.SettingsChanged, c.result != c.current ? 1 : 0);
  EXPECT_EQ(con.BeepCount(), c.beeps);
  // Closed: the cursor is back on the item's name, the only lit field.
  EXPECT_EQ(p.screen.cursor.column, 0);
  EXPECT_EQ(p.screen.cursor.row, 0);
  std::vector<Highlight> lit = Highlights();
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].column, 3);
  EXPECT_EQ(lit[0].row, 4);
  EXPECT_EQ(TextAt(20, 4, 6),
            "V1." + std::to_string(c.result + 1) + std::string(c.result < 9 ? 2 : 1, ' '));
}

INSTANTIATE_TEST_SUITE_P(Lists, PickLists, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// While the list is open, the frame stands at column 19 or 56 and the legend shows the
// list's keys.
TEST_F(PickTest, FrameAndLegendWhileOpen) {
  Load(ListModel(14, 0));
  bool checked = false;
  con.beforeKey = [&] {
    if ((p.screen.cursor.column & 1) == 0) return;
    checked = true;
    EXPECT_EQ(TextAt(19, 4, 17), "\xC9" + std::string(15, '\xCD') + "\xBB");
    for (int row = 5; row <= 16; ++row) {
      EXPECT_EQ(TextAt(19, row, 1), "\xBA");
      EXPECT_EQ(TextAt(35, row, 1), "\xBA");
    }
    EXPECT_EQ(TextAt(19, 17, 17), "\xC8" + std::string(15, '\xCD') + "\xBC");
    EXPECT_EQ(TextAt(29, 23, 3), "ESC");
  };
  Run({Enter, Esc});
  EXPECT_TRUE(checked);
}

struct TraceCase {
  const char* name;
  std::vector<ImageItem> items;
  std::vector<uint16_t> keys;  // moves on the grid, Enter, the list's keys
};

// Names the case in test output.
void PrintTo(const TraceCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ImageItem> WithListKind(std::vector<ImageItem> items, size_t at) {
  items[at].flags = kListKind;
  items[at].values = {{.name = "A"}, {.name = "B"}, {.name = "C"}};
  return items;
}

const TraceCase kTraces[] = {
    {"left_short_chain", ChainSpecs(3), {Enter, Down, Esc}},
    {"left_list_kind", WithListKind(ChainSpecs(20), 0), {Enter, Down, Down, Esc}},
    {"left_same_value", ChainSpecs(20), {Down, Enter, Down, Up, Enter}},
    {"right_column", ChainSpecs(20), {Up, Enter, Down, Esc}},
    {"right_last_row", ChainSpecs(28), {Up, Enter, Esc}},
    {"page1_right_column", ChainSpecs(50), {PgDn, Left, Enter, Down, Esc}},
    {"page1_short", ChainSpecs(30), {PgDn, Down, Enter, Esc}},
    {"thirteen_values_turned", ListModel(13, 0), {Enter, PgUp, Esc}},
};

class PickTraces : public PickTest, public ::testing::WithParamInterface<TraceCase> {};

// Closing without a change leaves the whole screen exactly as it was before the list
// opened: no piece of the frame, of the values or of the list's legend stays.
TEST_P(PickTraces, CloseLeavesNoTrace) {
  const TraceCase& c = GetParam();
  Load(c.items);
  size_t enter = 0;
  while (c.keys[enter] != Enter) ++enter;
  for (size_t i = 0; i < enter; ++i) Run({c.keys[i]});
  TextScreen before = con.Screen();
  for (size_t i = enter; i < c.keys.size(); ++i) con.PushKey(c.keys[i]);
  Run({});
  EXPECT_EQ(Differences(before, con.Screen()), "");
  EXPECT_EQ(p.main.SettingsChanged, 0);
}

INSTANTIATE_TEST_SUITE_P(Closes, PickTraces, ::testing::ValuesIn(kTraces),
                         [](const auto& info) { return std::string(info.param.name); });

// A commit of another value changes only that value's field on the screen and marks
// the settings as changed; Esc after moving changes nothing.
TEST_F(PickTest, CommitShowsNewValueOnly) {
  Load(ChainSpecs(20));
  Run({Down, Down});
  TextScreen before = con.Screen();
  Run({Enter, Down, Esc});
  EXPECT_EQ(CurrentIndexOfItem(2), 0);
  EXPECT_EQ(p.main.SettingsChanged, 0);
  EXPECT_EQ(TextAt(19, 6, 6), " V3.1 ");
  Run({Enter, Down, Enter});
  EXPECT_EQ(CurrentIndexOfItem(2), 1);
  EXPECT_EQ(p.main.SettingsChanged, 1);
  EXPECT_EQ(TextAt(19, 6, 18), " V3.2" + std::string(13, ' '));
  EXPECT_EQ(
      Differences(before, con.Screen(),
                  [](int column, int row) { return row == 6 && column >= 19 && column <= 36; }),
      "");
  // Going back from the settings screen now asks first (message 10); "n" stays.
  bool asked = false;
  con.beforeKey = [&] {
    asked = TextAt(1, 20, 20) == std::string(MessageText(p.rules, MsgBackQuestion)).substr(0, 20);
  };
  con.PushKey(0x316E);  // "n"
  HandleSettingsKey(p, F10);
  con.beforeKey = nullptr;
  EXPECT_TRUE(asked);
  EXPECT_FALSE(p.main.leave);
  // Going back to the first value is a change from what this opening started with.
  p.main.SettingsChanged = 0;
  Run({Enter, Up, Enter});
  EXPECT_EQ(CurrentIndexOfItem(2), 0);
  EXPECT_EQ(p.main.SettingsChanged, 1);
  EXPECT_EQ(Differences(before, con.Screen()), "");
}

// True when the output moved the cursor into the left grid column's rows.
bool WritesLeftColumn(const std::string& out) {
  for (int row = 4; row <= 17; ++row)
    for (int column : {2, 3, 18, 19, 20}) {
      char at[16];
      std::snprintf(at, sizeof at, "\x1b[%02d;%02dH", row, column);
      if (out.find(at) != std::string::npos) return true;
    }
  return false;
}

// Value 2 of the 17th stored item ends the chain there; value 1 goes on.
std::vector<ImageItem> Branching(int stored, uint16_t current) {
  std::vector<ImageItem> items = ChainSpecs(stored);
  items[16].values[1].link = kLinkEnd;
  items[16].current = current;
  return items;
}

// A commit in the right column that ends the chain early: the slots after the item are
// blanked, the extent shrinks to one page, and the left column is not written.
TEST_F(PickTest, CommitShortensChain) {
  Load(Branching(40, 0));
  ASSERT_EQ(p.screen.SecondPageExists, 1);
  for (int i = 0; i < 16; ++i) Run({Down});  // item 17: right column, row 2
  ASSERT_EQ(ItemNameOf(p.image(), CursorItem()), "Item17");
  TextScreen before = con.Screen();
  con.TakeOutput();
  Run({Enter, Down, Enter});
  std::string out = con.TakeOutput();
  EXPECT_FALSE(WritesLeftColumn(out));
  EXPECT_EQ(p.screen.PageLastSlot, 16);
  EXPECT_EQ(p.screen.LastItemIndex, 16);
  EXPECT_EQ(p.screen.SecondPageExists, 0);
  for (int row = 7; row <= 17; ++row) EXPECT_EQ(TextAt(39, row, 35), std::string(35, ' ')) << row;
  EXPECT_EQ(Differences(before, con.Screen(),
                        [](int column, int row) {
                          return (row >= 6 && row <= 17 && column >= 39 && column <= 73) ||
                                 row == 24;  // the page keys leave the legend
                        }),
            "");
  EXPECT_EQ(TextAt(41, 24, 2), "  ");
  // One page now: PgDn does nothing and Down from the last item wraps to the first.
  Run({PgDn});
  EXPECT_EQ(p.screen.cursor.page, 0);
  Run({Down});
  EXPECT_EQ(ItemNameOf(p.image(), CursorItem()), "Item1");
}

// A commit in the right column that continues the chain: the new items are drawn,
// a second page appears and can be reached.
TEST_F(PickTest, CommitLengthensChain) {
  Load(Branching(40, 1));
  ASSERT_EQ(p.screen.SecondPageExists, 0);
  ASSERT_EQ(p.screen.LastItemIndex, 16);
  Run({Up});  // the last item, 17: right column, row 2
  ASSERT_EQ(ItemNameOf(p.image(), CursorItem()), "Item17");
  con.TakeOutput();
  Run({Enter, Up, Enter});
  EXPECT_FALSE(WritesLeftColumn(con.TakeOutput()));
  EXPECT_EQ(p.screen.PageLastSlot, 27);
  EXPECT_EQ(p.screen.LastItemIndex, 39);
  EXPECT_EQ(p.screen.SecondPageExists, 1);
  EXPECT_EQ(TextAt(40, 7, 6), "Item18");
  EXPECT_EQ(TextAt(40, 17, 6), "Item28");
  EXPECT_NE(TextAt(41, 24, 2), "  ");
  std::vector<Highlight> lit = Highlights();
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].column, 40);
  EXPECT_EQ(lit[0].row, 6);
  Run({PgDn});
  EXPECT_EQ(p.screen.cursor.page, 1);
  EXPECT_EQ(TextAt(3, 4, 6), "Item29");
}

// A commit on page 1 that ends the chain early recomputes page 1's extent; page 0 stays.
TEST_F(PickTest, CommitShortensSecondPage) {
  std::vector<ImageItem> items = ChainSpecs(50);
  items[30].values[1].link = kLinkEnd;  // Item31 is the 3rd item of page 1
  Load(items);
  Run({PgDn, Down, Down, Enter, Down, Enter});
  EXPECT_EQ(p.screen.cursor.page, 1);
  EXPECT_EQ(p.screen.PageLastSlot, 2);
  EXPECT_EQ(p.screen.LastItemIndex, 30);
  EXPECT_EQ(p.screen.SecondPageExists, 1);
  EXPECT_EQ(TextAt(3, 7, 15), std::string(15, ' '));
  Run({Down});
  EXPECT_EQ(ItemNameOf(p.image(), CursorItem()), "Item29");
  Run({Up});
  EXPECT_EQ(p.screen.cursor.page, 0);
  EXPECT_EQ(ItemNameOf(p.image(), CursorItem()), "Item28");
}

}  // namespace
}  // namespace qbtest
