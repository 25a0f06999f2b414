// The terminal writer's choices on a known terminal type: the shortest move
// for each kind of step, and look changes that send only what differs.
#include "platform/host/display/terminal_writer.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>

namespace qbtest {
using namespace qb;
namespace {

// The capabilities of a terminal type, without a terminal.
TerminalCaps CapsOf(const char* term) {
  int error = 0;
  EXPECT_EQ(setupterm(const_cast<char*>(term), STDERR_FILENO, &error), OK) << term;
  TerminalCaps caps = LoadTerminalCaps();
  del_curterm(cur_term);
  return caps;
}

// The bytes a writer collects for one call, read through a pipe.
class Collected {
 public:
  std::string Take(TerminalWriter& w) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    w.Flush(fds[1]);
    close(fds[1]);
    std::string bytes;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
    close(fds[0]);
    return bytes;
  }
};

// The shortest move for each kind of step, with the tty passing line feeds
// and tabs as they are (tabs: true) and with one that may add a carriage
// return to a line feed and send spaces for a tab.
TEST(TerminalWriter, EachMoveIsTheShortestTheTerminalHas) {
  TerminalCaps caps = CapsOf("xterm-256color");
  struct Case {
    bool modes;
    int fromY, fromX, toY, toX;  // fromY -1: the cursor's place is unknown
    const char* bytes;
  } cases[] = {
      {false, -1, 0, 4, 2, "\x1b[5;3H"},  {false, -1, 0, 0, 0, "\x1b[H"},
      {true, -1, 0, 1, 0, "\x1b[H\n"},    {false, 4, 2, 4, 2, ""},
      {false, 4, 2, 4, 3, "\x1b[C"},      {false, 4, 10, 4, 9, "\b"},
      {false, 4, 10, 4, 40, "\x1b[41G"},  {false, 4, 10, 4, 0, "\r"},
      {false, 4, 10, 9, 10, "\x1b[5B"},   {false, 4, 10, 9, 0, "\x1b[5B\r"},
      {false, 4, 10, 9, 5, "\x1b[10;6H"}, {false, 4, 10, 4, 14, "\x1b[4C"},
      {false, 4, 10, 5, 0, "\r\n"},       {false, 4, 10, 6, 0, "\r\n\n"},
      {false, 4, 10, 3, 10, "\x1b[A"},    {false, 4, 10, 5, 10, "\x1b[6d"},
      {false, 4, 10, 4, 16, "\x1b[6C"},   {false, 4, 30, 4, 27, "\b\b\b"},
      {true, 4, 10, 5, 10, "\n"},         {true, 4, 10, 7, 8, "\n\n\n\b\b"},
      {true, 4, 10, 4, 16, "\t"},         {true, 4, 10, 4, 15, "\t\b"},
      {true, 4, 3, 4, 24, "\t\t\t"},      {true, 4, 30, 5, 2, "\n\x1b[3G"},
      {true, 4, 79, 5, 0, "\n\r"},        {true, 4, 70, 4, 79, "\t\t"},
      {true, 4, 30, 4, 20, "\x1b[21G"},   {true, 4, 30, 4, 24, "\x1b[Z"},
      {true, 4, 75, 4, 70, "\x1b[5D"},    {true, 15, 10, 10, 10, "\x1b[5A"},
  };
  Collected out;
  for (const Case& c : cases) {
    TerminalWriter w;
    w.Begin(&caps, 25, 80);
    w.ResetScrollRegion();
    w.SetOutputModes(c.modes, c.modes);
    out.Take(w);
    if (c.fromY >= 0) {
      w.MoveTo(c.fromY, c.fromX);
      out.Take(w);
    }
    w.MoveTo(c.toY, c.toX);
    EXPECT_EQ(out.Take(w), c.bytes)
        << c.modes << " " << c.fromY << "," << c.fromX << " -> " << c.toY << "," << c.toX;
    EXPECT_EQ(w.Row(), c.toY);
    EXPECT_EQ(w.Column(), c.toX);
  }
}

// A terminal whose tab is a sequence and whose cud1 is not a line feed: its
// tab is not used (some terminals that take such entries ignore it), and cud1
// keeps its column whatever the tty does.
TEST(TerminalWriter, MovesWeighTheTerminalsOwnStrings) {
  TerminalCaps caps = CapsOf("ansi");
  struct Case {
    int fromY, fromX, toY, toX;
    const char* bytes;
  } cases[] = {
      {4, 10, 5, 10, "\x1b[B"},
      {4, 0, 4, 16, "\x1b[17G"},
      {4, 0, 4, 8, "\x1b[9G"},
  };
  Collected out;
  for (const Case& c : cases) {
    TerminalWriter w;
    w.Begin(&caps, 25, 80);
    w.SetOutputModes(false, true);
    w.MoveTo(c.fromY, c.fromX);
    out.Take(w);
    w.MoveTo(c.toY, c.toX);
    EXPECT_EQ(out.Take(w), c.bytes) << c.fromY << "," << c.fromX << " -> " << c.toY << "," << c.toX;
  }
}

TEST(TerminalWriter, ALookChangeSendsOnlyWhatDiffers) {
  struct Case {
    const char* term;
    uint8_t from, to;
    const char* bytes;
  } cases[] = {
      {"xterm-256color", 0x07, 0x1F, "\x1b[97;44m"},  // two colours in one sequence
      {"xterm-256color", 0x1F, 0x17, "\x1b[37m"},
      {"xterm-256color", 0x17, 0x17, ""},
      {"xterm", 0x0F, 0x07, "\x1b(B\x1b[0;37;40m"},  // bold off takes a reset
      {"xterm-256color", 0x1F, 0x70, "\x1b[30;47m"},
      {"linux", 0x0F, 0x17, "\x1b[m\x0f\x1b[37;44m"},  // sgr0 ends in SI: kept apart
      {"xterm", 0x07, 0x0F, "\x1b[1m"},
      {"vt100", 0x07, 0x70, "\x1b[7m"},
  };
  Collected out;
  for (const Case& c : cases) {
    TerminalCaps caps = CapsOf(c.term);
    TerminalWriter w;
    w.Begin(&caps, 25, 80);
    w.SetLook(LookOf(c.from, caps));
    out.Take(w);
    w.SetLook(LookOf(c.to, caps));
    EXPECT_EQ(out.Take(w), c.bytes) << c.term << " " << int(c.from) << " -> " << int(c.to);
  }
}

// Line feeds move only once the scroll region is known to be the whole
// terminal (another program may have left one, at whose bottom a line feed
// scrolls): after start, a resize or a stop, the region is set first.
TEST(TerminalWriter, LineFeedsOnlyAfterTheScrollRegionIsReset) {
  TerminalCaps caps = CapsOf("xterm-256color");
  TerminalWriter w;
  w.Begin(&caps, 25, 80);
  Collected out;
  auto down = [&] {
    w.MoveTo(4, 10);
    out.Take(w);
    w.MoveTo(5, 0);
    return out.Take(w);
  };
  EXPECT_EQ(down(), "\x1b[6d\r");
  w.ResetScrollRegion();
  EXPECT_EQ(out.Take(w), "\x1b[1;25r");
  EXPECT_EQ(down(), "\r\n");
  w.ResetScrollRegion();
  EXPECT_EQ(out.Take(w), "");
  w.Forget();
  EXPECT_EQ(down(), "\x1b[6d\r");
  w.SetSize(30, 100);
  w.ResetScrollRegion();
  EXPECT_EQ(out.Take(w), "\x1b[1;30r");
}

// Only plain SGR sequences are joined: an attribute the terminal sends in
// another form goes out as it is.
TEST(TerminalWriter, OnlySgrSequencesAreJoined) {
  TerminalCaps caps = CapsOf("xterm");
  caps.bold = "\x1b[1z";
  TerminalWriter w;
  w.Begin(&caps, 25, 80);
  w.SetLook(LookOf(0x0F, caps));
  Collected out;
  EXPECT_EQ(out.Take(w), "\x1b(B\x1b[m\x1b[1z\x1b[37;40m");
}

}  // namespace
}  // namespace qbtest
