// Plain shell output: GB2312 converted for a locale that cannot hold Chinese.
#include "platform/host/terminal/host_plain.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/support/pipe_capture.h"

namespace qbtest {
using namespace qb;
namespace {

TEST(PlainOutput, MessageInTheCLocaleIsWrittenAsUtf8) {
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(ChineseCapableEncoding(), "UTF-8");
  // "在系统中没有ANSI.SYS文件。" in GB2312.
  const std::string gb =
      "\xD4\xDA\xCF\xB5\xCD\xB3\xD6\xD0\xC3\xBB\xD3\xD0"
      "ANSI.SYS\xCE\xC4\xBC\xFE\xA1\xA3";
  std::string out = qbtest::CapturedFromPipe([&](int fd) {
    PlainOutput plain(fd);
    // In two pieces that split a character.
    plain.Write(reinterpret_cast<const uint8_t*>(gb.data()), 3);
    plain.Write(reinterpret_cast<const uint8_t*>(gb.data()) + 3, gb.size() - 3);
    EXPECT_TRUE(plain.NeedsLineEnd());
  });
  EXPECT_EQ(out, "在系统中没有ANSI.SYS文件。");
}

TEST(PlainOutput, StrayBytesBecomeQuestionMarks) {
  std::setlocale(LC_ALL, "C");
  std::string out = qbtest::CapturedFromPipe([](int fd) {
    PlainOutput plain(fd);
    const uint8_t bytes[] = {'a', 0x80, 0xB0, 'b', 0xD6, 0xD0, '\n'};
    plain.Write(bytes, sizeof bytes);
    EXPECT_FALSE(plain.NeedsLineEnd());
  });
  EXPECT_EQ(out, "a??b中\n");
}

}  // namespace
}  // namespace qbtest
