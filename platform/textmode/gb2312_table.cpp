// Lookups in the generated GB2312 tables.
#include "platform/textmode/gb2312_table.h"

#include <algorithm>
#include <iterator>

namespace qb {

namespace {

#include "generated/gb2312_table.inc"

constexpr int kLeadFirst = 0xA1, kLeadLast = 0xF7;
constexpr int kTrailFirst = 0xA1, kTrailLast = 0xFE;
constexpr int kTrails = kTrailLast - kTrailFirst + 1;

}  // namespace

// Direct index into the pair table.
char32_t Gb2312ToUnicode(uint8_t lead, uint8_t trail) {
  if (lead < kLeadFirst || lead > kLeadLast || trail < kTrailFirst || trail > kTrailLast) return 0;
  return kGbToUnicode[(lead - kLeadFirst) * kTrails + (trail - kTrailFirst)];
}

// Binary search in the table sorted by code point.
uint16_t UnicodeToGb2312(char32_t code) {
  if (code < 0x80 || code > 0xFFFF) return 0;
  auto it = std::lower_bound(std::begin(kUnicodeToGb), std::end(kUnicodeToGb), code,
                             [](const uint16_t(&entry)[2], char32_t c) { return entry[0] < c; });
  if (it == std::end(kUnicodeToGb) || (*it)[0] != code) return 0;
  return (*it)[1];
}

}  // namespace qb
