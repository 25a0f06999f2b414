// What the terminal shows in each cell of the screen area, as the display
// last painted it: a glyph's character, its width and its attribute byte.
// Painting over half of a two-column character blanks its other half on the
// terminal, so that half becomes unknown here.
#pragma once

#include <cstdint>

#include "platform/textmode/text_screen.h"

namespace qb {

// A cell whose content on the terminal is not known; it matches no glyph.
inline constexpr char32_t kUnknownGlyph = 0xFFFFFFFF;

struct ShownCell {
  char32_t code = kUnknownGlyph;
  uint8_t width = 1;  // 1, 2 for the first half of a wide glyph, 0 for its second half
  uint8_t attr = 0;
};

struct ShownGrid {
  ShownCell cells[kScreenRows][kScreenColumns];

  // Every cell unknown.
  void Forget() {
    for (auto& row : cells)
      for (ShownCell& c : row) c = ShownCell{};
  }
  // Every cell a blank in one attribute (after a clear that filled them so).
  void Blank(uint8_t attr) {
    for (auto& row : cells)
      for (ShownCell& c : row) c = ShownCell{U' ', 1, attr};
  }
  // Cells x .. x + width - 1 now show a glyph (width 1 or 2).
  void Place(int x, int y, char32_t code, int width, uint8_t attr) {
    ShownCell* row = cells[y];
    int end = x + (width == 2 ? 1 : 0);
    if (row[x].width == 0 && x > 0) row[x - 1] = ShownCell{};
    if (row[end].width == 2 && end + 1 < kScreenColumns) row[end + 1] = ShownCell{};
    row[x] = ShownCell{code, static_cast<uint8_t>(width), attr};
    if (width == 2) row[x + 1] = ShownCell{0, 0, attr};
  }
  // The bottom-right cell of a terminal that scrolls when it is written: its
  // glyph was written at x - 1 and pushed to x by an inserted blank, so cell
  // x shows it and cell x - 1 holds a blank the caller writes again.
  void PushedIn(int x, int y, char32_t code, uint8_t attr) {
    Place(x - 1, y, U' ', 1, attr);
    cells[y][x - 1] = ShownCell{};
    cells[y][x] = ShownCell{code, 1, attr};
  }
};

}  // namespace qb
