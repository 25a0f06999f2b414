// Box-run and GB2312 pair decisions for stretches of written bytes.
#include "platform/textmode/cell_pairing.h"

#include <algorithm>

#include "platform/textmode/text_screen.h"

namespace qb {

namespace {

// Marks every maximal sub-run of box bytes that contains a long run of one byte.
void MarkBoxRuns(const uint8_t* b, size_t n, uint8_t* show) {
  size_t i = 0;
  while (i < n) {
    if (!IsBoxByte(b[i])) {
      ++i;
      continue;
    }
    size_t j = i, same = 0, longest = 0;
    for (; j < n && IsBoxByte(b[j]); ++j) {
      same = (j > i && b[j] == b[j - 1]) ? same + 1 : 1;
      longest = std::max(longest, same);
    }
    if (longest >= kBoxRunMin) std::fill(show + i, show + j, uint8_t{kShowBox});
    i = j;
  }
}

// Pairs the bytes outside box runs from left to right.
void MarkPairs(const uint8_t* b, const uint8_t* adjacent, size_t n, uint8_t* show) {
  size_t i = 0;
  while (i < n) {
    bool pairs = show[i] != kShowBox && IsGbLead(b[i]) && i + 1 < n && show[i + 1] != kShowBox &&
                 IsGbTrail(b[i + 1]);
    if (!pairs) {
      ++i;
      continue;
    }
    if (adjacent[i]) {
      show[i] = kShowLead;
      show[i + 1] = kShowTrail;
    } else {
      show[i] = show[i + 1] = kShowBlank;
    }
    i += 2;
  }
}

}  // namespace

// Box runs first, then GB2312 pairs, then single glyphs.
void ClassifyStretch(const uint8_t* bytes, const uint8_t* adjacent, size_t n, uint8_t* show) {
  std::fill(show, show + n, uint8_t{kShowSingle});
  MarkBoxRuns(bytes, n, show);
  MarkPairs(bytes, adjacent, n, show);
}

}  // namespace qb
