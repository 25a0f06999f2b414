// The ncurses key codes (as terminfo names them for $TERM) to BIOS key words,
// and the key reader over a pipe: keys in the order typed, then the end.
#include "platform/host/input/host_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace qbtest {
using namespace qb;
namespace {

TEST(NcursesKeys, KeyCodesGiveBiosKeyWords) {
  struct Case {
    const char* name;
    int code;
    uint16_t word;
  } cases[] = {
      {"F1", KEY_F(1), 0x3B00},
      {"F2", KEY_F(2), 0x3C00},
      {"F10", KEY_F(10), 0x4400},
      {"F11", KEY_F(11), 0x8500},
      {"F12", KEY_F(12), 0x8600},
      {"Shift-F1", KEY_F(13), 0x5400},
      {"Shift-F10", KEY_F(22), 0x5D00},
      {"Up", KEY_UP, 0x4800},
      {"Down", KEY_DOWN, 0x5000},
      {"Left", KEY_LEFT, 0x4B00},
      {"Right", KEY_RIGHT, 0x4D00},
      {"PgUp", KEY_PPAGE, 0x4900},
      {"PgDn", KEY_NPAGE, 0x5100},
      {"Home", KEY_HOME, 0x4700},
      {"End", KEY_END, 0x4F00},
      {"Ins", KEY_IC, 0x5200},
      {"Del", KEY_DC, 0x5300},
      {"keypad Enter", KEY_ENTER, 0x1C0D},
      {"Backspace", KEY_BACKSPACE, 0x0E08},
      {"Shift-Tab", KEY_BTAB, 0x0F00},
      {"unused code", KEY_HELP, kNoKeyWord},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyWordFor(NamedKey(c.code)), c.word) << c.name;
}

// What came in one read is handed out key by key; once all is taken the
// reader waits for more, and a closed input is its end.
TEST(TerminalReader, KeysOneByOneThenTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalReader reader(fds[0]);
  ASSERT_EQ(write(fds[1], "y\x1b[B", 4), 4);
  TerminalRead first = reader.Next();
  EXPECT_EQ(first.event, InputEvent::Key);
  EXPECT_EQ(KeyWordFor(first.input), 0x1579);
  EXPECT_EQ(KeyWordFor(reader.Next().input), 0x5000);
  ASSERT_EQ(write(fds[1], "Y", 1), 1);
  EXPECT_EQ(KeyWordFor(reader.Next().input), 0x1559);
  close(fds[1]);
  EXPECT_EQ(reader.Next().event, InputEvent::End);
  close(fds[0]);
}

}  // namespace
}  // namespace qbtest
