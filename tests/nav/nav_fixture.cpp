// Model images built in code and the scripted settings-screen key loop of the
// navigation and PickList tests.
#include "tests/nav/nav_fixture.h"

#include <cstring>

#include "console/grid_nav.h"
#include "console/picklist.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/model_file.h"

namespace qb::test {

namespace {

// Files and ports that the screens under test never reach.
struct NoFiles : FileServices {
  // Every file call answers with failure, an empty read or nothing found, so a screen that did
  // reach for a file would get an error result and no data.
  int OpenRead(const char*) override { return -1; }
  long FileSize(int) override { return -1; }
  size_t Read(int, uint8_t*, size_t) override { return 0; }
  void Close(int) override {}
  bool ReplaceFile(const char*, const uint8_t*, size_t) override { return false; }
  bool FindFirst(const char*, char[13]) override { return false; }
  bool FindNext(char[13]) override { return false; }
  bool Exists(const char*) override { return false; }
  bool MakeDirectory(const char*) override { return false; }
};

struct NoPorts : PortServices {
  uint8_t PrinterStatus(uint8_t) override { return 0x90; }
  uint8_t PrinterPrint(uint8_t, uint8_t) override { return 0x90; }
  bool PrinterFinish(uint8_t) override { return true; }
  uint16_t OpenDevice(const char*) override { return 0; }
  uint16_t CreateFile(const char*) override { return 0; }
  uint8_t OutputStatus(uint16_t) override { return 0; }
  long Write(uint16_t, const uint8_t*, size_t) override { return -1; }
  bool Close(uint16_t) override { return true; }
  void RemoveFile(const char*) override {}
  // Hands AX and BL back as they came in, so a multiplex call changes nothing. blOut may be null.
  uint16_t Multiplex(uint16_t ax, uint8_t bl, uint8_t* blOut) override {
    if (blOut) *blOut = bl;
    return ax;
  }
};

// Stores the low byte first, so 0x1234 becomes 34 12. Both at and at + 1 must lie inside the
// image, as the indexing is unchecked.
void PutU16(std::vector<uint8_t>& img, size_t at, uint16_t v) {
  img[at] = static_cast<uint8_t>(v & 0xFF);
  img[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies at most field - 1 bytes and writes no terminator: the zero-filled image of BuildModel
// supplies it. A 12-byte text in an 8-byte field keeps 7 bytes and the zero. The field must be at
// least 1 byte long.
void PutText(std::vector<uint8_t>& img, size_t at, const std::string& text, size_t field) {
  std::memcpy(&img[at], text.data(), std::min(text.size(), field - 1));
}

// Size of one value record of the item.
size_t ValueSize(const ItemSpec& item) {
  // The 3 is the list command that BuildModel writes: a count byte and two command bytes. Both its
  // passes rely on this size, so a longer command there needs a larger number here.
  return (item.flags & kListKind) ? kListValueHeadSize + 3 : kValueEntrySize;
}

}  // namespace

// Defined here because NoFiles and NoPorts are local to this source file. NavTest owns the one
// instance through a raw pointer.
struct NavTest::Stubs {
  NoFiles files;
  NoPorts ports;
};

// PlainItem(2, 3) has id 102, name "Item2" and the values "V2.1", "V2.2" and "V2.3". The remaining
// fields keep the defaults of ItemSpec.
ItemSpec PlainItem(int n, int count) {
  ItemSpec item;
  item.id = static_cast<uint16_t>(100 + n);
  item.name = "Item" + std::to_string(n);
  for (int k = 0; k < count; ++k)
    item.values.push_back({"V" + std::to_string(n) + "." + std::to_string(k + 1)});
  return item;
}

// Numbers start at 1 while vector places start at 0, so the item at place 0 is "Item1" with id
// 101.
std::vector<ItemSpec> Chain(int n) {
  std::vector<ItemSpec> items;
  for (int i = 1; i <= n; ++i) items.push_back(PlainItem(i));
  return items;
}

// Works in two passes: the first fixes the offset of every item, the second writes the records. A
// value may link to an item stored later, so all offsets must be known before any link is written.
std::vector<uint8_t> BuildModel(const std::vector<ItemSpec>& items, const std::string& mode) {
  std::vector<size_t> at;
  size_t size = kFirstItemOff;
  for (const ItemSpec& item : items) {
    at.push_back(size);
    size += kItemHeadSize + ValueSize(item) * item.values.size();
  }
  std::vector<uint8_t> img(size, 0);
  PutText(img, kPrinterNameOff, "TestPrinter", kNameFieldSize);
  PutText(img, kModeNameOff, mode, kNameFieldSize);
  PutU16(img, kItemCountOff, static_cast<uint16_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemSpec& item = items[i];
    size_t head = at[i];
    PutU16(img, head + kItemIdOff, item.id);
    PutText(img, head + kItemNameOff, item.name, kNameFieldSize);
    img[head + kItemFlagsOff] = item.flags;
    PutText(img, head + kItemKeywordOff, "KW", kKeywordSize);
    PutText(img, head + kItemHelpOff, "Help of " + item.name, kHelpSize);
    PutU16(img, head + kValueCountOff, static_cast<uint16_t>(item.values.size()));
    PutU16(img, head + kCurrentIndexOff, item.current);
    PutU16(img, head + kDefaultIndexOff, 0);
    for (size_t k = 0; k < item.values.size(); ++k) {
      const ValueSpec& value = item.values[k];
      size_t v = head + kItemHeadSize + ValueSize(item) * k;
      // A plain link means the item stored after this one; any other number is itself a 0-based
      // place in items. With three items, the last one's plain link becomes 3, which is out of
      // range and is written as kNoLink, while a next of 0 leads back to the first item.
      int next = value.next == kLinkNextStored ? static_cast<int>(i) + 1 : value.next;
      uint16_t link = next < 0 || next >= static_cast<int>(items.size())
                          ? kNoLink
                          : static_cast<uint16_t>(at[static_cast<size_t>(next)]);
      PutU16(img, v + kValueIdOff, static_cast<uint16_t>(k + 1));
      PutText(img, v + kValueNameOff, value.name, kNameFieldSize);
      PutU16(img, v + kNextLinkOff, link);
      if (item.flags & kListKind) {
        // The size covers the count byte and the two bytes it counts, hence 3 against the 2 below.
        // The last byte differs from value to value, repeating after 26.
        img[v + kListCommandSizeOff] = 3;
        img[v + kListCommandOff] = 2;
        img[v + kListCommandOff + 1] = 0x1B;
        img[v + kListCommandOff + 2] = static_cast<uint8_t>('a' + k % 26);
      } else {
        img[v + kEntryCommandOff] = 1;
        img[v + kEntryCommandOff + 1] = static_cast<uint8_t>('A' + k % 26);
      }
    }
  }
  return img;
}

// Maps a cursor column to the 1-based screen column where its highlight begins. The mask keeps the
// index inside the table, so 5 reads the same entry as 1.
int HighlightColumn(int cursorColumn) {
  static const int kColumns[4] = {3, 20, 40, 57};
  return kColumns[cursorColumn & 3];
}

// The platform takes its services out of stubs, and p is built on the platform. Members are
// initialised in the order of their declaration, so the class must declare stubs, platform and p
// in that order.
NavTest::NavTest()
    : stubs(new Stubs),
      platform{con, stubs->files, stubs->ports},
      p(platform, ProgramKind::Bootdesk) {}

// This body runs before platform and p are destroyed, so their destructors must not call the file
// or port services.
NavTest::~NavTest() {
  delete stubs;
}

void NavTest::Load(std::vector<uint8_t> image) {
  p.model.image = std::move(image);
  p.model.loaded = true;
  ImageView v = p.image();
  std::memcpy(p.model.CurrentPrinterName, PrinterNameOf(v).data(), PrinterNameOf(v).size());
  std::memcpy(p.model.CurrentModeName, ModeNameOf(v).data(), ModeNameOf(v).size());
  // Cursor, page and change flag start afresh before anything is drawn, so a second Load in one
  // test inherits nothing from the first.
  p.screen = ScreenState();
  p.main.SettingsChanged = 0;
  RedrawScreen(p,
               REDRAW_HEADER | REDRAW_GRID | REDRAW_HELP_FRAME | REDRAW_HELP_TEXT | REDRAW_LEGEND);
  StartGridCursor(p);
}

// Ends when the queue is empty, so a script needs no leaving key. Keys that RunPickList takes from
// the console after Enter no longer reach this loop.
void NavTest::Run(std::initializer_list<uint16_t> keys) {
  con.PushKeys(keys);
  while (con.KeysLeft() > 0) {
    uint16_t key = ReadKey(con);
    switch (key) {
      case key::Up:
        // The help text is redrawn after the move, since it belongs to the item now under the
        // cursor.
        MoveGridCursor(p, 0, -1);
        RedrawScreen(p, REDRAW_HELP_TEXT);
        break;
      case key::Down:
        MoveGridCursor(p, 0, 1);
        RedrawScreen(p, REDRAW_HELP_TEXT);
        break;
      case key::Left:
        // Two cursor columns make one half of the grid, so a step of 2 changes the half and keeps
        // the place within it.
        MoveGridCursor(p, -2, 0);
        RedrawScreen(p, REDRAW_HELP_TEXT);
        break;
      case key::Right:
        MoveGridCursor(p, 2, 0);
        RedrawScreen(p, REDRAW_HELP_TEXT);
        break;
      case key::PgUp:
      case key::PgDn:
        // SwitchPage takes no direction, so both keys do the same.
        SwitchPage(p);
        break;
      case key::Enter:
        RunPickList(p);
        break;
      default:
        Beep(con);
    }
  }
}

std::vector<Highlight> NavTest::Highlights(int first, int last) const {
  std::vector<Highlight> runs;
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // The high four bits hold the background: 0x70 counts as highlighted, 0x07 does not.
      if ((con.Screen().AttrAt(column, row) & 0xF0) == 0) continue;
      // A cell directly right of the last run on the same row lengthens it, even if its colours
      // differ. Fifteen lit cells from column 3 of row 4 give {3, 4, 15}.
      if (!runs.empty() && runs.back().row == row &&
          runs.back().column + runs.back().length == column)
        ++runs.back().length;
      else
        runs.push_back({column, row, 1});
    }
  }
  return runs;
}

// Column is 1-based and length counts bytes, so a Chinese character takes two.
std::string NavTest::TextAt(int column, int row, int length) const {
  return con.Screen().RowBytes(row).substr(static_cast<size_t>(column - 1),
                                           static_cast<size_t>(length));
}

// Lists each differing cell as "column,row ", so an empty result means equal screens. An empty
// skip function leaves no cell out.
std::string NavTest::Differences(const TextScreen& a, const TextScreen& b,
                                 const std::function<bool(int, int)>& skip) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (skip && skip(column, row)) continue;
      if (a.CharAt(column, row) != b.CharAt(column, row) ||
          a.AttrAt(column, row) != b.AttrAt(column, row) ||
          a.At(column - 1, row - 1).show != b.At(column - 1, row - 1).show)
        out += std::to_string(column) + "," + std::to_string(row) + " ";
    }
  return out;
}

// A half holds 14 rows and a page 28 items: row 3, column 2, page 1 gives 3 + 14 + 28 = 45.
Pos NavTest::CursorItem() {
  const GridCursor& c = p.screen.cursor;
  return ItemAt(p.image(), static_cast<uint32_t>(c.row + 14 * (c.column / 2) + 28 * c.page));
}

uint16_t NavTest::CurrentIndexOfItem(int chainIndex) {
  return CurrentIndexOf(p.image(), ItemAt(p.image(), static_cast<uint32_t>(chainIndex)));
}

}  // namespace qb::test
