// Cell decoding: code page 437 glyphs, GB2312 characters and box lines.
#include "platform/textmode/cell_glyph.h"

#include <algorithm>

#include "platform/textmode/cell_pairing.h"

namespace qb {

namespace {

// Glyphs of 0x00..0x1F and 0x7F in the PC character set.
constexpr char32_t kLow[33] =
    U" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9"
    U"\u2642\u2640\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6"
    U"\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2"
    U"\u25BC";
// Glyphs of 0x80..0xFF.
constexpr char32_t kHigh[129] =
    U"\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC"
    U"\u00C4\u00C5\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2"
    U"\u00A3\u00A5\u20A7\u0192\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310"
    U"\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556"
    U"\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510\u2514\u2534\u252C\u251C\u2500\u253C"
    U"\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567\u2568\u2564\u2565\u2559"
    U"\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580\u03B1\u00DF"
    U"\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229"
    U"\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2"
    U"\u25A0 ";

}  // namespace

// Code page 437 as the PC shows it.
char32_t Cp437ToUnicode(uint8_t b) {
  if (b < 0x20) return kLow[b];
  if (b == 0x7F) return U'\u2302';
  if (b < 0x80) return b;
  return kHigh[b - 0x80];
}

// Decodes a cell by how it was written; halves without their partner show blank.
CellGlyph GlyphAt(const TextScreen& screen, int x, int y) {
  // One clamp for the cell and its neighbours, as At clamps each.
  x = std::clamp(x, 0, kScreenColumns - 1);
  const TextCell* row = screen.Row(y);
  const TextCell& cell = row[x];
  CellGlyph g;
  switch (cell.show) {
    case kShowLead:
      if (x + 1 < kScreenColumns && row[x + 1].show == kShowTrail) {
        char32_t c = Gb2312ToUnicode(cell.ch, row[x + 1].ch);
        g.code = c ? c : U'\uFF1F';  // unassigned pair: a full-width question mark
        g.width = 2;
      }
      return g;
    case kShowTrail:
      if (x > 0 && row[x - 1].show == kShowLead) g.width = 0;
      return g;
    case kShowBlank:
      return g;
    default:
      g.code = Cp437ToUnicode(cell.ch);
      g.box = IsBoxByte(cell.ch);
      return g;
  }
}

}  // namespace qb
