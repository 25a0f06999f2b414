// What the display system paints for each cell of the text screen: a Unicode
// character and how many terminal columns it takes. Pure decoding, no terminal.
#pragma once

#include <cstdint>

#include "platform/textmode/gb2312_table.h"
#include "platform/textmode/text_screen.h"

namespace qb {

struct CellGlyph {
  char32_t code = U' ';
  // 1 for one cell, 2 for a GB2312 character (this cell and the next),
  // 0 for the second cell of such a character (painted with the first).
  uint8_t width = 1;
  // True for the double-line box bytes (painted as line drawing).
  bool box = false;
};

// The code page 437 glyph of a byte (0x00 and 0xFF show as blanks).
char32_t Cp437ToUnicode(uint8_t b);
// The glyph shown at 0-based (x, y).
CellGlyph GlyphAt(const TextScreen& screen, int x, int y);

}  // namespace qb
