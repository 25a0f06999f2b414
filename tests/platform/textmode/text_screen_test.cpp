// The screen's dirty spans: what the display looks at in a paint.
#include "platform/textmode/text_screen.h"

#include <gtest/gtest.h>

namespace qbtest {
using namespace qb;
namespace {

TEST(DirtySpans, WritesWidenTheRowsSpanAndClearDirtyEmptiesIt) {
  TextScreen screen;
  EXPECT_EQ(screen.DirtyFirst(0), 0) << "a new screen is dirty everywhere";
  EXPECT_EQ(screen.DirtyLast(24), kScreenColumns - 1);
  screen.ClearDirty();
  // A clean row has its first dirty column greater than its last, so a walk from first to last
  // covers no cell.
  for (int y = 0; y < kScreenRows; ++y) EXPECT_GT(screen.DirtyFirst(y), screen.DirtyLast(y));
  // Column 40 opens the span, 10 then lowers its first column and 79 raises its last, so row 3
  // ends as 10 to 79.
  screen.At(40, 3).ch = 'a';
  screen.At(10, 3).ch = 'b';
  screen.At(79, 3).ch = 'c';
  screen.At(99, 30).ch = 'd';  // clamped to the last cell
  EXPECT_EQ(screen.DirtyFirst(3), 10);
  EXPECT_EQ(screen.DirtyLast(3), 79);
  EXPECT_EQ(screen.DirtyFirst(24), 79);
  EXPECT_GT(screen.DirtyFirst(4), screen.DirtyLast(4)) << "other rows stay clean";
  // The const reference picks the const At; the same call through screen would use the overload
  // the writes above go through.
  const TextScreen& reading = screen;
  screen.ClearDirty();
  (void)reading.At(5, 5);
  EXPECT_GT(screen.DirtyFirst(5), screen.DirtyLast(5)) << "reading is not writing";
}

TEST(DirtySpans, ClearAndScrollMakeEveryRowDirty) {
  TextScreen screen;
  screen.ClearDirty();
  screen.Clear(0x1F);
  EXPECT_EQ(screen.DirtyFirst(12), 0);
  EXPECT_EQ(screen.DirtyLast(12), kScreenColumns - 1);
  // Emptied again so that the spans left by Clear can't satisfy the checks on ScrollUp.
  screen.ClearDirty();
  screen.ScrollUp();
  EXPECT_EQ(screen.DirtyFirst(0), 0);
  EXPECT_EQ(screen.DirtyLast(24), kScreenColumns - 1);
}

}  // namespace
}  // namespace qbtest
