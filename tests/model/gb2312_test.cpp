// The fixed-text conversion: texts are kept by their content, not by where
// the caller's bytes happen to live.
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
  EXPECT_EQ(Gb2312ToUtf8("a\x80" "b"), "a?b");
  EXPECT_EQ(Gb2312ToUtf8("\xD6"), "?");  // a lead at the end
  EXPECT_EQ(Gb2312ToUtf8("\xD6\xD0"), "中");
}

}  // namespace
