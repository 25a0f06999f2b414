// The terminal's terminfo entry read once and kept: which entry terminfo's
// look-ups read while several are loaded, and what a release leaves.
#include "platform/host/terminal/terminfo_entry.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace qbtest {
using namespace qb;
namespace {

TEST(TerminfoEntry, EachEntryStaysItsOwnersAndAReleaseFreesOnlyItsOwn) {
  setenv("TERM", "xterm", 1);
  TerminfoEntry first, second;
  ASSERT_TRUE(first.Load(STDERR_FILENO));
  TERMINAL* firstEntry = cur_term;
  ASSERT_NE(firstEntry, nullptr);
  EXPECT_TRUE(first.Load(STDERR_FILENO));
  EXPECT_EQ(cur_term, firstEntry) << "loaded once";
  ASSERT_TRUE(second.Load(STDERR_FILENO));
  TERMINAL* secondEntry = cur_term;
  EXPECT_NE(secondEntry, firstEntry) << "a fresh entry, not the other's";
  EXPECT_TRUE(first.MakeCurrent());
  EXPECT_EQ(cur_term, firstEntry);
  EXPECT_TRUE(second.MakeCurrent());
  first.Release();
  EXPECT_EQ(cur_term, secondEntry) << "the current entry is someone else's";
  EXPECT_FALSE(first.MakeCurrent());
  second.Release();
  EXPECT_EQ(cur_term, nullptr);
  setenv("TERM", "qb-no-such-terminal", 1);
  EXPECT_FALSE(first.Load(STDERR_FILENO));
  EXPECT_EQ(cur_term, nullptr);
}

}  // namespace
}  // namespace qbtest
