// The bytes of a glyph's character in the locale's encoding (UTF-8 straight,
// other codesets through wcrtomb), and what stands in where the locale cannot
// show it in its cells: the terminal's line drawing for box glyphs, "?".
#pragma once

#include <cstdint>

#include "platform/host/display/terminal_caps.h"

namespace qb {

struct GlyphText {
  char bytes[8];
  uint8_t length = 0;
  uint8_t span = 1;  // the columns the terminal gives it
  bool acs = false;  // bytes are in the terminal's line-drawing set
};

class GlyphEncoder {
 public:
  // Takes the locale's codeset and the terminal's line drawing.
  void Begin(const TerminalCaps* caps);
  // A glyph of one cell; always one column.
  GlyphText Narrow(char32_t code) const;
  // A glyph of two cells: two columns, or one where the locale makes it narrow.
  GlyphText Wide(char32_t code) const;

 private:
  // The locale's bytes for code; false when it has none.
  bool Encode(char32_t code, GlyphText* out) const;
  const TerminalCaps* caps_ = nullptr;
  bool utf8_ = true;
};

// The VT100 line-drawing character of a box or block glyph; 0 for others.
char LineDrawingOf(char32_t code);

}  // namespace qb
