// The 80 x 25 text-mode screen: one character byte and one attribute byte per
// cell, and the cursor. Written by the ANSI interpreter and the video BIOS.
// Each row keeps the span of columns touched since the display last painted,
// so that a paint looks at those cells only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace qb {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// How the display system shows a cell, decided when its byte was written.
enum CellShow : uint8_t {
  kShowSingle = 0,  // one cell, the byte's code page 437 glyph
  kShowLead = 1,    // first byte of a GB2312 character (the glyph spans two cells)
  kShowTrail = 2,   // second byte of a GB2312 character (covered by the lead's glyph)
  kShowBox = 3,     // part of a frame or separator run: a box line
  kShowBlank = 4,   // the leftover half of a character that was partly overwritten
};

struct TextCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  uint8_t show = kShowSingle;
  bool operator==(const TextCell&) const = default;
};

class TextScreen {
 public:
  TextScreen();
  // Cell at 0-based column x and row y (clamped into the screen). Inline:
  // every byte the programs write goes through them.
  const TextCell& At(int x, int y) const {
    return cells_[std::clamp(y, 0, kScreenRows - 1)][std::clamp(x, 0, kScreenColumns - 1)];
  }
  // Writable cell (clamped likewise); whoever may write a cell makes it dirty.
  TextCell& At(int x, int y) {
    x = std::clamp(x, 0, kScreenColumns - 1);
    y = std::clamp(y, 0, kScreenRows - 1);
    MarkDirty(x, y);
    return cells_[y][x];
  }
  // The 80 cells of 0-based row y (clamped), for reading a row at a time.
  const TextCell* Row(int y) const { return cells_[std::clamp(y, 0, kScreenRows - 1)]; }
  // Cell at an in-range 0-based x, y (the cursor's, say), without clamping;
  // the writable one is made dirty, as At's is.
  const TextCell& CellAt(int x, int y) const { return cells_[y][x]; }
  TextCell& CellAt(int x, int y) {
    MarkDirty(x, y);
    return cells_[y][x];
  }
  // Sets columns from..79 of in-range row y to cell; only the cells that
  // differ from it are made dirty.
  void FillToRowEnd(int from, int y, const TextCell& cell);
  // 1-based column and row, as the programs count them.
  uint8_t CharAt(int column, int row) const { return At(column - 1, row - 1).ch; }
  uint8_t AttrAt(int column, int row) const { return At(column - 1, row - 1).attr; }
  // The raw character bytes of 1-based row (80 bytes).
  std::string RowBytes(int row) const;
  // Cursor, 0-based.
  int cursorX = 0, cursorY = 0;
  // Cursor shape (start line high byte, end line low byte); bit 5 of the start hides it.
  uint16_t cursorShape = 0x0607;
  // Current attribute for text written through the ANSI interpreter.
  uint8_t attr = 0x07;
  // Increments whenever any cell changes (for repaint decisions).
  uint64_t generation = 0;
  // Clears every cell to a blank with the given attribute.
  void Clear(uint8_t attribute);
  // Scrolls rows up by one, blank bottom row.
  void ScrollUp();
  // True when the cursor is visible (bit 5 of the start line clear).
  bool CursorVisible() const { return (cursorShape & 0x2000) == 0; }
  // First and last 0-based column of row y that may have changed since
  // ClearDirty (first > last when none did).
  int DirtyFirst(int y) const { return dirty_[y].first; }
  int DirtyLast(int y) const { return dirty_[y].last; }
  // The display has shown every cell: nothing is dirty any more.
  void ClearDirty();

 private:
  struct Span {
    int8_t first = 0, last = kScreenColumns - 1;  // a new screen is dirty everywhere
  };
  // Widens row y's dirty span to take in column x.
  void MarkDirty(int x, int y) {
    Span& s = dirty_[y];
    if (s.first > s.last) {
      s.first = s.last = static_cast<int8_t>(x);
    } else if (x < s.first) {
      s.first = static_cast<int8_t>(x);
    } else if (x > s.last) {
      s.last = static_cast<int8_t>(x);
    }
  }
  void MarkAllDirty();

  TextCell cells_[kScreenRows][kScreenColumns];
  Span dirty_[kScreenRows];
  // A row of the cell FillToRowEnd last filled with, to compare rows with.
  TextCell fillRow_[kScreenColumns];
};

}  // namespace qb
