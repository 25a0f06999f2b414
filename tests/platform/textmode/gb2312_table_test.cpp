// The built-in GB2312 table against this system's iconv.
#include "platform/textmode/gb2312_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace qbtest {
using namespace qb;
namespace {

// What iconv makes of one GB2312 pair as UTF-32LE (0 when it refuses it).
char32_t IconvPair(iconv_t cd, uint8_t lead, uint8_t trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8] = {};
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  size_t inLeft = 2, outLeft = sizeof out;
  // A call without buffers puts the descriptor back in its initial state, so a refused pair cannot
  // affect the next one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Eight bytes of room less one four-byte code point leaves 4, so a result of another length
  // counts as refused.
  if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || outLeft != 4) return 0;
  return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

TEST(Gb2312Table, EveryPairMatchesIconvAndComesBack) {
  iconv_t cd = iconv_open("UTF-32LE", "GB2312");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int assigned = 0;
  for (int lead = 0xA1; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      char32_t expected = IconvPair(cd, lead, trail);
      char32_t got = Gb2312ToUnicode(lead, trail);
      ASSERT_EQ(static_cast<uint32_t>(got), static_cast<uint32_t>(expected))
          << std::hex << lead << " " << trail;
      if (got == 0) continue;
      ++assigned;
      EXPECT_EQ(UnicodeToGb2312(got), (lead << 8) | trail)
          << std::hex << static_cast<uint32_t>(got);
    }
  iconv_close(cd);
  // The loops try 87 leads by 94 trails, 8178 pairs, of which 733 are unassigned. The count is
  // needed because a pair that is zero on both sides passes the comparison above.
  EXPECT_EQ(assigned, 7445);
}

TEST(Gb2312Table, OutsideTheSetIsZero) {
  // These three pairs lie one step outside the ranges looped over above: a lead too low, a lead
  // too high and a trail too high.
  EXPECT_EQ(Gb2312ToUnicode(0xA0, 0xA1), 0u);
  EXPECT_EQ(Gb2312ToUnicode(0xF8, 0xA1), 0u);
  EXPECT_EQ(Gb2312ToUnicode(0xB0, 0xFF), 0u);
  EXPECT_EQ(UnicodeToGb2312(U'A'), 0u);
  EXPECT_EQ(UnicodeToGb2312(U'\u20AC'), 0u);  // the euro sign is not in GB2312
  EXPECT_EQ(UnicodeToGb2312(U'\U0001F600'), 0u);
}

}  // namespace
}  // namespace qbtest
