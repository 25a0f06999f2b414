// The fixed-text conversion: texts are kept by their content, not by where
// the caller's bytes happen to live; and the UTF-8 conversions both ways.
#include "model/gb2312.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace qb;

TEST(Gb, AReusedBufferGivesEachTextItsOwnBytes) {
  char buffer[16];
  std::strcpy(buffer, "中文");
  std::string first = Gb(buffer);
  std::strcpy(buffer, "打印");
  std::string second = Gb(buffer);
  EXPECT_EQ(first, "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(second, "\xB4\xF2\xD3\xA1");
}

TEST(Gb, TheSameTextGivesTheSamePointer) {
  std::string a = "进纸";
  std::string b = "进纸";
  EXPECT_EQ(Gb(a.c_str()), Gb(b.c_str()));
  EXPECT_STREQ(Gb("abc"), "abc");
}

TEST(Gb2312ToUtf8, BytesThatAreNoGb2312BecomeQuestionMarks) {
  EXPECT_EQ(Gb2312ToUtf8("a\x80"
                         "b"),
            "a?b");
  EXPECT_EQ(Gb2312ToUtf8("\xD6"), "?");  // a lead at the end
  EXPECT_EQ(Gb2312ToUtf8("\xD6\xD0"), "中");
}

TEST(Gb2312Text, Utf8ConvertsBothWaysAndNamesTheFirstBadCharacter) {
  std::string gb;
  ASSERT_TRUE(Utf8ToGb2312("A中文，", gb));
  EXPECT_EQ(gb, "A\xD6\xD0\xCE\xC4\xA3\xAC");
  EXPECT_EQ(Gb2312ToUtf8(gb), "A中文，");
  struct Bad {
    const char* utf8;
    size_t offset;
  } bad[] = {
      {"ab\xE2\x82\xAC", 2},    // the euro sign has no GB2312 form
      {"\xE4\xB8", 0},          // cut short
      {"x\xC0\xAF", 1},         // overlong
      {"xy\xED\xA0\x80", 2},    // a surrogate
      {"\xE4\xB8\xAD\xFF", 3},  // not UTF-8 at all
  };
  for (const Bad& b : bad) {
    size_t offset = 99;
    EXPECT_FALSE(Utf8ToGb2312(b.utf8, gb, &offset)) << b.utf8;
    EXPECT_EQ(offset, b.offset) << b.utf8;
  }
  // Stray and unassigned bytes become question marks without stopping.
  EXPECT_EQ(Gb2312ToUtf8("\x80z\xAA\xA1 \xD6"), "?z?? ?");
}

}  // namespace
