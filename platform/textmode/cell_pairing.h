// Decides how consecutive high bytes written to the console are shown: as
// GB2312 characters (two cells, one glyph) or as box lines of frames and
// separators. The decision is made from the bytes as they were written
// together, never from whatever happens to stand in neighbouring cells.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb {

// A run of at least this many identical box bytes marks a frame or separator.
inline constexpr size_t kBoxRunMin = 4;

// True for 0xA1..0xF7, the first byte of a GB2312 character.
inline bool IsGbLead(uint8_t b) {
  return b >= 0xA1 && b <= 0xF7;
}
// True for 0xA1..0xFE, the second byte of a GB2312 character.
inline bool IsGbTrail(uint8_t b) {
  return b >= 0xA1 && b <= 0xFE;
}
// True for the double-line frame bytes the screens draw with: the corners
// and the two line bytes. Inline: every high byte written is asked.
inline bool IsBoxByte(uint8_t b) {
  return b == 0xC9 || b == 0xBB || b == 0xC8 || b == 0xBC || b == 0xCD || b == 0xBA;
}

// Classifies a stretch of n consecutive stream bytes, each 0xA1..0xFE.
// adjacent[i] is nonzero when byte i + 1 stands right after byte i on the
// same row (zero where the write wrapped to the next row). Writes one
// CellShow value per byte into show:
//  - a maximal sub-run of box bytes that holds kBoxRunMin or more identical
//    bytes in a row is a box run (kShowBox), whatever pairs it would spell;
//  - every other byte pairs left to right: a lead followed by a byte that is
//    not in a box run gives kShowLead + kShowTrail, or two kShowBlank when the
//    pair was split by the wrap at column 80;
//  - what is left is kShowSingle (a code page 437 glyph).
void ClassifyStretch(const uint8_t* bytes, const uint8_t* adjacent, size_t n, uint8_t* show);

}  // namespace qb
