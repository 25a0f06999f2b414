// The display system on a pseudo-terminal: what a paint sends for the
// terminal's size, for a hidden cursor, and in a UTF-8 locale.
#include "platform/host/display/host_display.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/textmode/ansi_parser.h"
#include "platform/textmode/cell_glyph.h"
#include "tests/platform/display/terminal_model.h"
#include "tests/support/made_locales.h"
#include "tests/support/pty_terminal.h"

namespace qbtest {
using namespace qb;
namespace {

// The bytes without their colour and attribute sequences (ESC [ ... m, ESC ( B).
std::string WithoutAttributes(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 3, "\x1b(B") == 0) {
      i += 2;
      continue;
    }
    if (bytes.compare(i, 2, "\x1b[") == 0) {
      size_t end = bytes.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && bytes[end] == 'm') {
        i = end;
        continue;
      }
    }
    out += bytes[i];
  }
  return out;
}

class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  }
  // Writes stream bytes onto the screen.
  void Write(const std::string& text) {
    parser.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // Paints on the terminal and returns the bytes sent; the screen is clean after.
  std::string Paint(HostDisplay& display, qbtest::PtyTerminal& pty) {
    display.Paint(screen);
    screen.ClearDirty();
    return pty.Drain();
  }
  TextScreen screen;
  AnsiParser parser{screen};
};

TEST_F(DisplayTest, An80By24TerminalShowsTheScreenAndASmallerOneTheNotice) {
  struct Case {
    int columns, rows;
    bool notice;
  } cases[] = {{80, 24, false}, {80, 25, false}, {120, 40, false}, {79, 24, true}, {80, 23, true}};
  Write("\x1b[24;1Hrow twenty-four");
  for (const Case& c : cases) {
    qbtest::PtyTerminal pty(c.columns, c.rows);
    ASSERT_TRUE(pty.Ok());
    HostDisplay display;
    ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
    std::string bytes = Paint(display, pty);
    EXPECT_EQ(display.TooSmall(), c.notice) << c.columns << "x" << c.rows;
    EXPECT_EQ(bytes.find("Terminal too small") != std::string::npos, c.notice);
    EXPECT_EQ(bytes.find("row twenty-four") != std::string::npos, !c.notice);
    if (c.notice) {
      EXPECT_NE(bytes.find("终端窗口太小"), std::string::npos);
      EXPECT_NE(bytes.find("80 x 24"), std::string::npos);
    }
    display.Stop();
    pty.Drain();
  }
}

TEST_F(DisplayTest, APaintSendsOnlyTheChangeAndNoCursorMoveWhileItIsHidden) {
  qbtest::PtyTerminal pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  HostDisplay display;
  ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
  screen.cursorShape = 0x2000;  // hidden
  Write("\x1b[5;1Habcdefghij\x1b[20;1Hklmnop");
  Paint(display, pty);
  EXPECT_EQ(Paint(display, pty), "") << "nothing changed";
  Write("\x1b[5;5HX");
  std::string bytes = WithoutAttributes(Paint(display, pty));
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 'X') << "the cursor is not parked after the change: "
                               << testing::PrintToString(bytes);
  display.Stop();
}

TEST_F(DisplayTest, CellsWrittenThroughTheScreenAreAllPainted) {
  qbtest::PtyTerminal pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  HostDisplay display;
  ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
  Paint(display, pty);
  // Cells far apart on one row, and a whole row through a clear.
  screen.At(2, 3).ch = '$';
  screen.At(77, 3).ch = '%';
  std::string bytes = Paint(display, pty);
  EXPECT_NE(bytes.find('$'), std::string::npos);
  EXPECT_NE(bytes.find('%'), std::string::npos);
  screen.Clear(0x07);
  Write("\x1b[12;30H\xD6\xD0\xCE\xC4");  // 中文
  bytes = Paint(display, pty);
  EXPECT_NE(bytes.find("中文"), std::string::npos);
  display.Stop();
}

// On a terminal whose sgr0 leaves the line-drawing set on (xterm-color: sgr0
// is ESC [ m, rmacs SI), the bytes that put the terminal back, at the end and
// from the signal handlers, switch it off. Box glyphs are line drawing where
// the locale makes them wide, as the GB codesets do.
TEST_F(DisplayTest, TheLineDrawingSetIsOffAtTheEnd) {
  if (!qbtest::MakeTestLocales() || std::setlocale(LC_ALL, "zh_CN.GBK") == nullptr)
    GTEST_SKIP() << "no GBK locale could be made";
  setenv("TERM", "xterm-color", 1);
  qbtest::PtyTerminal pty(80, 24);
  ASSERT_TRUE(pty.Ok());
  HostDisplay display;
  ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
  screen.cursorShape = 0x2000;
  // A frame's top on the last row: the last thing painted.
  Write("\x1b[24;1H\xC9" + std::string(78, '\xCD') + "\xBB");
  qbtest::TerminalModel model(80, 24, false);
  std::string painted = Paint(display, pty);
  model.Feed(painted);
  ASSERT_TRUE(model.LineDrawing())
      << "the paint did not end in line drawing: " << testing::PrintToString(painted);
  qbtest::TerminalModel afterSignal = model;
  afterSignal.Feed(display.ResetBytes());
  EXPECT_FALSE(afterSignal.LineDrawing()) << "after a signal";
  display.Stop();
  model.Feed(pty.Drain());
  EXPECT_FALSE(model.LineDrawing()) << "after the end";
  std::setlocale(LC_ALL, "C.UTF-8");
}

// One character drawn both as a box glyph of one cell and as a GB2312
// character of two goes out as each: in a GB codeset the first is line
// drawing, the second the codeset's own bytes, whichever comes first.
TEST_F(DisplayTest, ACharacterOfOneCellAndOfTwoKeepsTheBytesOfEach) {
  if (!qbtest::MakeTestLocales() || std::setlocale(LC_ALL, "zh_CN.GBK") == nullptr)
    GTEST_SKIP() << "no GBK locale could be made";
  for (const char* row : {"\xC4 x \xA9\xA4", "\xA9\xA4 x \xC4 "}) {
    qbtest::PtyTerminal pty(80, 24);
    ASSERT_TRUE(pty.Ok());
    HostDisplay display;
    ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
    screen.Clear(0x07);
    screen.cursorShape = 0x2000;
    Write(std::string("\x1b[3;1H") + row);
    int narrow = row[0] == '\xC4' ? 0 : 5, wide = row[0] == '\xC4' ? 4 : 0;
    ASSERT_EQ(GlyphAt(screen, narrow, 2).code, U'\u2500');
    ASSERT_EQ(GlyphAt(screen, narrow, 2).width, 1);
    ASSERT_EQ(GlyphAt(screen, wide, 2).code, U'\u2500');
    ASSERT_EQ(GlyphAt(screen, wide, 2).width, 2);
    std::string painted = WithoutAttributes(Paint(display, pty));
    EXPECT_NE(painted.find("\xA9\xA4"), std::string::npos) << testing::PrintToString(painted);
    EXPECT_NE(painted.find("\x1b(0q"), std::string::npos) << testing::PrintToString(painted);
    display.Stop();
    pty.Drain();
  }
  std::setlocale(LC_ALL, "C.UTF-8");
}

}  // namespace
}  // namespace qbtest
