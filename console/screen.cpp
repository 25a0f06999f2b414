// The settings screen: header, ItemGrid with its caches and extent, help area
// and the two forms of the key legend.
#include "console/screen.h"

#include <string>

#include "console/colours.h"
#include "console/grid_geometry.h"
#include "console/legend.h"
#include "console/terminal.h"
#include "model/gb2312.h"
#include "model/model_file.h"
#include "platform/textmode/cell_pairing.h"
#include "platform/textmode/text_screen.h"

namespace qb {

namespace {

constexpr int kNameCells = 15;
// Last column of a slot's value field: 36 (left) or 73 (right).
constexpr uint16_t kSlotEnd[2] = {36, 73};
constexpr int kBlankFillCells = 35;

// True when bytes i and i + 1 of text form one GB2312 character (two cells).
bool IsGbPair(std::string_view text, size_t i) {
  if (i + 1 >= text.size()) return false;
  uint8_t lead = static_cast<uint8_t>(text[i]);
  uint8_t trail = static_cast<uint8_t>(text[i + 1]);
  return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

// Number of leading bytes of text that fit in cells without halving a character.
size_t FittingBytes(std::string_view text, size_t cells) {
  size_t i = 0;
  while (i < text.size()) {
    size_t width = IsGbPair(text, i) ? 2 : 1;
    if (i + width > cells) break;
    i += width;
  }
  return i;
}

// A 16-byte name field as text: up to its NUL, or all 16 bytes when it has none.
std::string_view NameField(const char (&field)[16]) {
  size_t n = 0;
  while (n < sizeof field && field[n] != 0) ++n;
  return std::string_view(field, n);
}

// Writes count blanks.
void WriteBlanks(ConsoleServices& con, size_t count) {
  if (count > 0) WriteText(con, std::string(count, ' '));
}

// An 80-byte rule of 0xCD; the 80th column moves the cursor to the next row.
void WriteSeparator(ConsoleServices& con) {
  WriteText(con, std::string(80, '\xCD'));
}

// Grid column (0 left, 1 right) of slot s.
int GridColumnOf(int slot) {
  return slot / kRowsPerColumn;
}

// Screen row of slot s.
uint16_t RowOf(int slot) {
  return static_cast<uint16_t>(kFirstGridRow + slot % kRowsPerColumn);
}

// The item's name in its 15 cells, then the colon; red for an emphasised item.
void DrawSlotName(Program& p, const ImageView& v, int slot, Pos item) {
  ConsoleServices& con = p.con();
  int gc = GridColumnOf(slot);
  std::string_view name = ItemNameOf(v, item);
  size_t n = FittingBytes(name, kNameCells);
  bool emphasised = (FlagsOf(v, item) & kEmphasised) != 0;
  MoveCursor(con, GridColumns[2 * gc], RowOf(slot));
  if (emphasised) WriteText(con, kEmphasisColour);
  WriteText(con, name.substr(0, n));
  if (emphasised) WriteText(con, kTextColour);
  // The padding is written in white so that the cursor highlight shows no colour.
  WriteBlanks(con, kNameCells - n);
  WriteText(con, ":");
}

// The value field: one blank and the value's name, padded to the end of the slot.
void DrawSlotValue(Program& p, const ImageView& v, int slot, Pos value) {
  ConsoleServices& con = p.con();
  int gc = GridColumnOf(slot);
  uint16_t start = static_cast<uint16_t>(GridColumns[2 * gc + 1] - 1);
  size_t cells = kSlotEnd[gc] - start + 1 - 1;  // after the leading blank
  std::string_view name = ValueNameOf(v, value);
  size_t n = FittingBytes(name, cells);
  MoveCursor(con, start, RowOf(slot));
  WriteText(con, " ");
  WriteText(con, name.substr(0, n));
  WriteBlanks(con, cells - n);
}

// Writes the slot's name and value where they differ from what the caches say.
void DrawSlot(Program& p, const ImageView& v, int slot, int index, Pos item) {
  ScreenState& s = p.screen;
  uint16_t id = ItemIdOf(v, item);
  if (s.NameCache[index] != id) {
    s.ValueCache[index] = 0xFFFF;
    s.NameCache[index] = id;
    DrawSlotName(p, v, slot, item);
  }
  Pos value = CurrentValueOf(v, item);
  uint16_t valueId = ValueIdOf(v, value);
  if (s.ValueCache[index] != valueId) {
    s.ValueCache[index] = valueId;
    DrawSlotValue(p, v, slot, value);
  }
}

// Blanks columns 2-36 or 39-73 of an empty slot.
void BlankSlot(Program& p, int slot) {
  MoveCursor(p.con(), GridColumns[2 * GridColumnOf(slot)] - 1, RowOf(slot));
  WriteBlanks(p.con(), kBlankFillCells);
}

// True when bytes i and i + 1 of the text form a GB2312 character.
bool PairAt(std::string_view text, size_t i) {
  return i + 1 < text.size() && IsGbLead(static_cast<uint8_t>(text[i])) &&
         IsGbTrail(static_cast<uint8_t>(text[i + 1]));
}

// True when the GB2312 characters of the text, paired left to right, put the
// first byte of one on the last column of the first help row.
bool CharacterCutByWrap(std::string_view text) {
  constexpr size_t kLastColumn = kScreenColumns - 1;
  size_t i = 0;
  while (i < kLastColumn) i += PairAt(text, i) ? 2 : 1;
  return i == kLastColumn && PairAt(text, i);
}

}  // namespace

// Draws the flagged areas in their fixed order.
void RedrawScreen(Program& p, uint8_t flags) {
  if (flags & REDRAW_CLEAR_GRID) EraseRows(p, kFirstGridRow, kLastGridRow);
  if (flags & REDRAW_HEADER) DrawHeader(p);
  if (flags & REDRAW_GRID) DrawItemGrid(p);
  if (flags & REDRAW_HELP_FRAME) DrawHelpFrame(p);
  if (flags & REDRAW_HELP_TEXT) ShowHelpLine(p, nullptr);
  if (flags & REDRAW_LEGEND) DrawLegend(p);
}

// Erases rows first to last, each from column 1 with ESC "[K".
void EraseRows(Program& p, uint16_t first, uint16_t last) {
  for (uint16_t row = first; row <= last; ++row) {
    MoveCursor(p.con(), 1, row);
    WriteText(p.con(), "\x1b[K");
  }
}

// The screen a message stands on outside the settings screen: the header as
// it stands, the help frame, and nothing else of the screen before it.
void DrawMessageScreen(Program& p) {
  EraseRows(p, kFirstRowBelowHeader, kLastScreenRow);
  DrawHelpFrame(p);
}

// Title line, labels line, separator, then the printer, mode and interface names.
void DrawHeader(Program& p) {
  ConsoleServices& con = p.con();
  const char* title = Gb(p.rules.texts.title);
  int pad = (80 - static_cast<int>(std::string_view(title).size())) / 2;
  WriteText(con, "\x1b[1;1H\x1b[K");
  WriteText(con, kTextColour);
  WriteFormat(con, "%*s%s\n", pad, "", title);
  WriteFormat(con, "%36s:%19s:%15s:\n", Gb("打印机"), Gb("模式"), Gb("接口"));
  WriteText(con, kFrameColour);
  WriteSeparator(con);
  MoveCursor(con, 38, 2);
  WriteText(con, NameField(p.model.CurrentPrinterName));
  MoveCursor(con, 58, 2);
  WriteText(con, NameField(p.model.CurrentModeName));
  MoveCursor(con, 74, 2);
  WriteText(con, p.output.InterfaceName);
  WriteText(con, kTextColour);
}

// The page of the ItemChain under the GridCursor, writing only what changed,
// then the grid extent.
void DrawItemGrid(Program& p) {
  ImageView v = p.image();
  if (v.size() == 0) return;
  ScreenState& s = p.screen;
  Pos item = kNone;
  if (s.cursor.page == 1) {
    item = ItemAt(v, kSlotsPerPage);
    if (item == kNone) s.cursor.page = 0;  // the chain has shrunk to one page
  }
  if (s.cursor.page == 0) item = FirstItem(v);
  const int base = kSlotsPerPage * s.cursor.page;

  int lastSlot = 0;
  Pos after = kNone;
  for (int slot = 0; slot < kSlotsPerPage; ++slot) {
    DrawSlot(p, v, slot, base + slot, item);
    lastSlot = slot;
    after = NextItem(v, item);
    if (after == kNone) break;
    item = after;
  }
  for (int slot = lastSlot + 1; slot < kSlotsPerPage; ++slot) BlankSlot(p, slot);

  bool more = lastSlot == kSlotsPerPage - 1 && after != kNone;
  if (s.cursor.page == 0) {
    s.PageLastSlot = static_cast<uint8_t>(lastSlot);
    s.SecondPageExists = more ? 1 : 0;
    s.LastItemIndex =
        more ? CountLastItemIndexFrom(v, after, kSlotsPerPage) : static_cast<uint8_t>(lastSlot);
  } else {
    s.LastItemIndex = more ? 56 : static_cast<uint8_t>(kSlotsPerPage + lastSlot);
    int slotOfLast = s.LastItemIndex - kSlotsPerPage;
    s.PageLastSlot = static_cast<uint8_t>(slotOfLast > 27 ? 27 : slotOfLast);
  }
}

// Separators of rows 18 and 22 and the "help" label of row 19.
void DrawHelpFrame(Program& p) {
  ConsoleServices& con = p.con();
  WriteText(con, kFrameColour);
  WriteText(con, "\x1b[18;1H");
  WriteSeparator(con);
  MoveCursor(con, 1, 19);
  WriteText(con, kHeadingColour);
  WriteFormat(con, "%-5s:\n", Gb("帮助"));
  WriteText(con, kFrameColour);
  MoveCursor(con, 1, 22);
  WriteSeparator(con);
  WriteText(con, kTextColour);
}

// Erases rows 20 and 21 and writes the text, or the current item's help. A
// character that the wrap would cut in two starts row 21 whole instead, the
// rest following it; column 80 of row 20 stays blank.
void ShowHelpLine(Program& p, const char* text) {
  ConsoleServices& con = p.con();
  WriteText(con, "\x1b[20;1H\x1b[K\x1b[21;1H\x1b[K");
  std::string_view shown;
  if (text != nullptr) {
    shown = text;
  } else {
    Pos item = FindCurrentItem(p);
    if (item != kNone) shown = HelpTextOf(p.image(), item);
  }
  WriteText(con, "\x1b[20;1H");
  if (!CharacterCutByWrap(shown)) {
    WriteText(con, shown);
    return;
  }
  WriteText(con, shown.substr(0, kScreenColumns - 1));
  WriteText(con, "\x1b[21;1H");
  WriteText(con, shown.substr(kScreenColumns - 1));
}

// ItemAt of the GridCursor's item index; also kept in CurrentItem.
Pos FindCurrentItem(Program& p) {
  ImageView v = p.image();
  const GridCursor& c = p.screen.cursor;
  Pos item = kNone;
  if (v.size() != 0) item = ItemAt(v, static_cast<uint32_t>(ItemIndexOf(c.column, c.row, c.page)));
  p.screen.CurrentItem = item;
  return item;
}

}  // namespace qb
