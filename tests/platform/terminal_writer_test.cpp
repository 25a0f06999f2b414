// The terminal writer's choices on a known terminal type: the shortest move
// for each kind of step, and look changes that send only what differs.
#include "platform/host/terminal_writer.h"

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

TEST(TerminalWriter, EachMoveIsTheShortestTheTerminalHas) {
  TerminalCaps caps = CapsOf("xterm-256color");
  struct Case {
    int fromY, fromX, toY, toX;  // fromY -1: the cursor's place is unknown
    const char* bytes;
  } cases[] = {
      {-1, 0, 4, 2, "\x1b[5;3H"},  {4, 2, 4, 2, ""},
      {4, 2, 4, 3, "\x1b[C"},      {4, 10, 4, 9, "\b"},
      {4, 10, 4, 40, "\x1b[41G"},  {4, 10, 4, 0, "\r"},
      {4, 10, 9, 10, "\x1b[10d"},  {4, 10, 9, 0, "\r\x1b[10d"},
      {4, 10, 9, 5, "\x1b[10;6H"}, {4, 10, 4, 14, "\x1b[4C"},
  };
  Collected out;
  for (const Case& c : cases) {
    TerminalWriter w;
    w.Begin(&caps, 25, 80);
    if (c.fromY >= 0) {
      w.MoveTo(c.fromY, c.fromX);
      out.Take(w);
    }
    w.MoveTo(c.toY, c.toX);
    EXPECT_EQ(out.Take(w), c.bytes) << c.fromY << "," << c.fromX << " -> " << c.toY << "," << c.toX;
    EXPECT_EQ(w.Row(), c.toY);
    EXPECT_EQ(w.Column(), c.toX);
  }
}

TEST(TerminalWriter, ALookChangeSendsOnlyWhatDiffers) {
  struct Case {
    const char* term;
    uint8_t from, to;
    const char* bytes;
  } cases[] = {
      {"xterm-256color", 0x07, 0x1F, "\x1b[97m\x1b[44m"},
      {"xterm-256color", 0x1F, 0x17, "\x1b[37m"},
      {"xterm-256color", 0x17, 0x17, ""},
      {"xterm", 0x0F, 0x07, "\x1b(B\x1b[m\x1b[37m\x1b[40m"},  // bold off takes a reset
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

}  // namespace
}  // namespace qbtest
