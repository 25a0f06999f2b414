// Parameterised terminfo strings formatted without tparm give the same bytes
// as tparm, on every terminal type the display is tried on.
#include "platform/host/term_param.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>

namespace qb {
namespace {

TEST(TermParam, FormatsAsTparmDoes) {
  const char* terms[] = {"xterm-256color", "xterm", "screen", "tmux-256color", "vt100",
                         "linux",          "ansi",  "rxvt",   "putty"};
  const char* caps[] = {"cup", "hpa", "vpa", "cuf", "ech", "setaf", "setab", "setf", "setb"};
  int checked = 0;
  for (const char* term : terms) {
    int error = 0;
    if (setupterm(const_cast<char*>(term), STDERR_FILENO, &error) != OK) continue;
    for (const char* name : caps) {
      char* raw = tigetstr(name);
      if (raw == nullptr || raw == reinterpret_cast<char*>(-1)) continue;
      std::string capability = raw;
      TermParam param(capability);
      for (int p1 : {0, 1, 7, 9, 15, 23, 79, 120}) {
        int p2 = (p1 * 7) % 80;
        std::string want = WithoutPadding(tiparm(capability.c_str(), p1, p2));
        std::string got;
        param.Append(got, p1, p2);
        EXPECT_EQ(got, want) << term << " " << name << " " << p1 << "," << p2;
      }
      ++checked;
    }
    del_curterm(cur_term);
  }
  EXPECT_GT(checked, 10) << "too few terminal types are installed to compare";
}

TEST(TermParam, PaddingIsDropped) {
  EXPECT_EQ(WithoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
  EXPECT_EQ(WithoutPadding("a$<5*/>b$"), "ab$");
  std::string out;
  TermParam("\x1b[%i%p1%d;%p2%dH$<5>").Append(out, 4, 9);
  EXPECT_EQ(out, "\x1b[5;10H");
}

// A string parameter would make tparm read a number as an address: such a
// capability counts as absent; a literal %% before an s does not.
TEST(TermParam, StringParametersMakeTheCapabilityAbsent) {
  EXPECT_FALSE(TermParam("\x1b[%p1%s;%p2%dH").Present());
  EXPECT_FALSE(TermParam("\x1b[%p1%l%dm").Present());
  for (const char* form : {"%p1%5s", "%p1%:-5s", "%p1%.3s", "%p1%-+ 10.2s"})
    EXPECT_FALSE(TermParam(form).Present()) << form;
  TermParam literal("%%s%p1%d");
  ASSERT_TRUE(literal.Present());
  std::string out;
  literal.Append(out, 7);
  EXPECT_EQ(out, "%s7");
}

}  // namespace
}  // namespace qb
