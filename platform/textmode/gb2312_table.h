// The GB2312 character set as a table built into the program (generated at
// build time): pairs to Unicode and back, with no conversion loaded at run time.
#pragma once

#include <cstdint>

namespace qb {

// The Unicode character of a GB2312 pair, or 0 when the pair is unassigned.
char32_t Gb2312ToUnicode(uint8_t lead, uint8_t trail);
// The GB2312 pair (lead high, trail low) of a non-ASCII character, or 0 when it has none.
uint16_t UnicodeToGb2312(char32_t code);

}  // namespace qb
