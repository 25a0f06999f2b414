// The models of the navigation and PickList tests and the scripted
// settings-screen key loop they run.
#include "tests/app/nav_fixture.h"

#include <cstring>

#include "app/run.h"
#include "app/settings_screen.h"
#include "app/shared_keys.h"
#include "console/grid_nav.h"
#include "console/picklist.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/model_file.h"
#include "tests/support/model_builder.h"

namespace qbtest {
using namespace qb;

namespace {

// A value's command bytes: a ListValue's three-byte area holds a counted ESC
// and a letter, a ValueEntry a counted capital.
std::vector<uint8_t> CommandOf(const ImageItem& item, size_t k) {
  // Letters repeat after 26 values: k = 0 and k = 26 both give 'a' here, or 'A' below, so an item
  // with more values holds duplicate commands.
  if (item.flags & kListKind) return {2, 0x1B, static_cast<uint8_t>('a' + k % 26)};
  return {1, static_cast<uint8_t>('A' + k % 26)};
}

// Fills in what the navigation tests leave out of an item.
void Complete(ImageItem& item) {
  // Overwrites whatever keyword and help the caller set; only the name, flags and value names
  // survive.
  item.keyword = "KW";
  item.help = "Help of " + item.name;
  for (size_t k = 0; k < item.values.size(); ++k) {
    item.values[k].id = static_cast<uint16_t>(k + 1);
    item.values[k].command = CommandOf(item, k);
  }
}

}  // namespace

// PlainItem(3, 2) yields id 103, "Item3" and values "V3.1" and "V3.2". Ids, commands and help stay
// unset until BuildModel completes them.
ImageItem PlainItem(int n, int count) {
  ImageItem item{.id = static_cast<uint16_t>(100 + n), .name = "Item" + std::to_string(n)};
  for (int k = 0; k < count; ++k)
    item.values.push_back({.name = "V" + std::to_string(n) + "." + std::to_string(k + 1)});
  return item;
}

std::vector<ImageItem> ChainSpecs(int n) {
  std::vector<ImageItem> items;
  for (int i = 1; i <= n; ++i) items.push_back(PlainItem(i));
  return items;
}

std::vector<uint8_t> BuildModel(std::vector<ImageItem> items, const std::string& mode) {
  qbtest::ImageModel m;
  m.printer = "TestPrinter";
  m.mode = mode;
  for (ImageItem& item : items) Complete(item);
  m.items = std::move(items);
  return qbtest::ImageOf(m);
}

// Odd cursor columns mean an open list. The mask keeps the index within the table, so 4 gives 3
// again.
int HighlightColumn(int cursorColumn) {
  static const int kColumns[4] = {3, 20, 40, 57};
  return kColumns[cursorColumn & 3];
}

NavTest::NavTest(const ProgramRules& rules) : platform{con, files, ports}, p(platform, rules) {}

// ASSERT_EQ returns from Load alone, so after a failed load the calling test still runs on.
void NavTest::Load(std::vector<uint8_t> image) {
  files.files["NAVTEST.STA"] = std::move(image);
  // strcpy stops at its terminator, so the field is cleared first to leave no tail of an earlier
  // name.
  std::memset(p.model.ModelFileName, 0, sizeof p.model.ModelFileName);
  std::strcpy(p.model.ModelFileName, "NAVTEST.STA");
  p.screen = ScreenState();
  ASSERT_EQ(EnterSettingsScreen(p), CatalogueOk) << "the test model does not validate";
}

void NavTest::Run(std::initializer_list<uint16_t> keys) {
  con.PushKeys(keys);
  while (con.KeysLeft() > 0) HandleSettingsKey(p, ReadKey(con));
}

std::vector<Highlight> NavTest::Highlights(int first, int last) const {
  std::vector<Highlight> runs;
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Only the background half of the attribute counts: 0x70 is highlighted, 0x0F is not.
      // Touching cells join into one run even when their backgrounds differ.
      if ((con.Screen().AttrAt(column, row) & 0xF0) == 0) continue;
      if (!runs.empty() && runs.back().row == row &&
          runs.back().column + runs.back().length == column)
        ++runs.back().length;
      else
        runs.push_back({column, row, 1});
    }
  }
  return runs;
}

std::string NavTest::TextAt(int column, int row, int length) const {
  // Columns count from 1 but substr from 0; a length past the row's end is cut short.
  return con.Screen().RowBytes(row).substr(static_cast<size_t>(column - 1),
                                           static_cast<size_t>(length));
}

std::string NavTest::Differences(const TextScreen& a, const TextScreen& b,
                                 const std::function<bool(int, int)>& skip) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (skip && skip(column, row)) continue;
      // CharAt and AttrAt take coordinates from 1, At takes them from 0.
      if (a.CharAt(column, row) != b.CharAt(column, row) ||
          a.AttrAt(column, row) != b.AttrAt(column, row) ||
          a.At(column - 1, row - 1).show != b.At(column - 1, row - 1).show)
        out += std::to_string(column) + "," + std::to_string(row) + " ";
    }
  return out;
}

Pos NavTest::CursorItem() {
  const GridCursor& c = p.screen.cursor;
  // Halving the column drops the open-list bit. Row 3, column 2 or 3, page 1 gives 3 + 14 + 28 =
  // 45.
  return ItemAt(p.image(), static_cast<uint32_t>(c.row + 14 * (c.column / 2) + 28 * c.page));
}

uint16_t NavTest::CurrentIndexOfItem(int chainIndex) {
  return CurrentIndexOf(p.image(), ItemAt(p.image(), static_cast<uint32_t>(chainIndex)));
}

}  // namespace qbtest
