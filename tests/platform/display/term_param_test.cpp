// The evaluator of terminfo's parameter language: the bytes of the real
// terminals' moves and colours, every part of the language, and strings a
// user's own entry may hold that cannot be formatted (absent, never a crash).
#include "platform/host/display/term_param.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace qbtest {
using namespace qb;
namespace {

// The string for the parameters.
std::string Formatted(const TermParam& param, int p1, int p2 = 0) {
  std::string out;
  param.Append(out, p1, p2);
  return out;
}

// The capability of a terminal type, without a terminal ("" when it has none).
std::string CapabilityOf(const char* term, const char* name) {
  int error = 0;
  if (setupterm(const_cast<char*>(term), STDERR_FILENO, &error) != OK) return "";
  char* raw = tigetstr(name);
  std::string s = raw == nullptr || raw == reinterpret_cast<char*>(-1) ? "" : raw;
  del_curterm(cur_term);
  return s;
}

// A string of text and plain %d (formatted without the evaluator) gives the
// bytes the evaluator gives for the same string with a no-op in it (which
// keeps it off that path): from 0 to numbers of many digits, %i or not,
// parameters in any order, and a negative number, which goes to the
// evaluator. Their lengths, counted without formatting, are those bytes'.
TEST(TermParam, PlainStringsGiveTheEvaluatorsBytes) {
  const char* strings[][2] = {
      {"\x1b[%i%p1%d;%p2%dH", "\x1b[%i%p1%d;%p2%d%?%;H"},
      {"\x1b[%p1%dC", "\x1b[%p1%d%?%;C"},
      {"%p2%dx%p1%d", "%p2%dx%?%;%p1%d"},
      {"\x1b[%i%p2%d;%p1%dR", "\x1b[%i%p2%d;%?%;%p1%dR"},
  };
  for (const auto& pair : strings) {
    TermParam plain(pair[0]), general(pair[1]);
    ASSERT_TRUE(plain.Present() && general.Present()) << pair[0];
    for (int p1 : {0, 1, 9, 10, 79, 99, 100, 12345, -3})
      for (int p2 : {0, 7, 80, 1000}) {
        std::string bytes = Formatted(general, p1, p2);
        EXPECT_EQ(Formatted(plain, p1, p2), bytes) << pair[0] << " " << p1;
        EXPECT_EQ(plain.Length(p1, p2), static_cast<int>(bytes.size())) << pair[0] << " " << p1;
        EXPECT_EQ(general.Length(p1, p2), static_cast<int>(bytes.size())) << pair[1] << " " << p1;
      }
  }
}

// The real terminals' strings give the bytes those terminals take.
TEST(TermParam, RealTerminalsGiveTheirBytes) {
  struct Case {
    const char* term;
    const char* name;
    int p1, p2;
    const char* bytes;
  } cases[] = {
      {"xterm-256color", "cup", 4, 9, "\x1b[5;10H"},
      {"xterm-256color", "cup", 0, 0, "\x1b[1;1H"},
      {"xterm-256color", "setaf", 1, 0, "\x1b[31m"},
      {"xterm-256color", "setaf", 12, 0, "\x1b[94m"},
      {"xterm-256color", "setaf", 200, 0, "\x1b[38;5;200m"},
      {"xterm-256color", "setab", 4, 0, "\x1b[44m"},
      {"xterm-256color", "setab", 15, 0, "\x1b[107m"},
      {"xterm-256color", "hpa", 39, 0, "\x1b[40G"},
      {"xterm-256color", "vpa", 9, 0, "\x1b[10d"},
      {"xterm-256color", "cuf", 4, 0, "\x1b[4C"},
      {"xterm-256color", "ech", 12, 0, "\x1b[12X"},
      {"screen-256color", "cup", 23, 79, "\x1b[24;80H"},
      {"screen-256color", "setaf", 3, 0, "\x1b[33m"},
      {"screen-256color", "setaf", 9, 0, "\x1b[91m"},
      {"screen-256color", "setab", 100, 0, "\x1b[48;5;100m"},
      {"vt100", "cup", 4, 9, "\x1b[5;10H"},
      {"linux", "cup", 4, 9, "\x1b[5;10H"},
      {"linux", "setaf", 6, 0, "\x1b[36m"},
      {"linux", "setab", 2, 0, "\x1b[42m"},
      {"ansi", "cup", 4, 9, "\x1b[5;10H"},
      {"ansi", "setaf", 5, 0, "\x1b[35m"},
      {"ansi", "setab", 7, 0, "\x1b[47m"},
      {"ansi", "hpa", 9, 0, "\x1b[10G"},
  };
  for (const Case& c : cases) {
    std::string capability = CapabilityOf(c.term, c.name);
    ASSERT_FALSE(capability.empty()) << c.term << " " << c.name << " is not installed";
    TermParam param(capability);
    ASSERT_TRUE(param.Present()) << c.term << " " << c.name;
    EXPECT_EQ(Formatted(param, c.p1, c.p2), c.bytes) << c.term << " " << c.name;
  }
}

// Every installed entry's numeric strings format as ncurses formats them: its
// own database is trusted, and these strings take only numbers.
TEST(TermParam, InstalledEntriesFormatAsNcursesDoes) {
  std::unique_ptr<FILE, int (*)(FILE*)> list(popen("toe -a 2>/dev/null", "r"), pclose);
  ASSERT_NE(list, nullptr);
  const char* caps[] = {"cup",   "hpa",   "vpa",  "cub",  "cud", "cuf",   "cuu",   "ech",
                        "rep",   "ich",   "dch",  "il",   "dl",  "csr",   "indn",  "rin",
                        "setaf", "setab", "setf", "setb", "sgr", "initc", "initp", "scp"};
  char line[512];
  int checked = 0;
  while (std::fgets(line, sizeof line, list.get()) != nullptr) {
    std::string term(line, std::strcspn(line, " \t\n"));
    int error = 0;
    if (term.empty() || setupterm(const_cast<char*>(term.c_str()), STDERR_FILENO, &error) != OK)
      continue;
    for (const char* name : caps) {
      char* raw = tigetstr(name);
      if (raw == nullptr || raw == reinterpret_cast<char*>(-1)) continue;
      std::string capability = raw;
      TermParam param(capability);
      ASSERT_TRUE(param.Present()) << term << " " << name << ": " << TermParamProblem(capability);
      for (int p1 : {0, 1, 7, 9, 15, 23, 79, 120, 255}) {
        int p2 = (p1 * 7) % 80;
        // Only two parameters are ever given: the rest count as 0.
        std::string want = WithoutPadding(tiparm(capability.c_str(), p1, p2, 0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(Formatted(param, p1, p2), want) << term << " " << name << " " << p1 << "," << p2;
      }
      ++checked;
    }
    del_curterm(cur_term);
  }
  EXPECT_GT(checked, 40) << "too few terminal types are installed to compare";
}

// Each part of the language on its own.
TEST(TermParam, TheWholeLanguage) {
  struct Case {
    const char* capability;
    int p1, p2;
    const char* bytes;
  } cases[] = {
      // Parameters, %i, literal %.
      {"%p1%d;%p2%d", 3, 4, "3;4"},
      {"%i%p1%d;%p2%d", 3, 4, "4;5"},
      {"%i%i%p1%d", 3, 4, "5"},
      {"%p3%d%p9%d", 3, 4, "00"},
      {"100%%", 0, 0, "100%"},
      // printf conversions with flags, width and precision.
      {"%p1%o %p1%x %p1%X", 255, 0, "377 ff FF"},
      {"%p1%3d|%p1%03d|%p1%.3d|%p1%:-3d|", 7, 0, "  7|007|007|7  |"},
      {"%p1%:+d %p2%:+d % d", 7, -7, "+7 -7  0"},
      {"%p1%#x %p1%#X %p1%#o %p2%#x", 255, 0, "0xff 0XFF 0377 0"},
      {"%p1%5.2x|%p1%:-5.3o|", 10, 0, "   0a|012  |"},
      {"%p1%05.0d|%p1%05.1d|%p1%05d", 7, 0, "    7|    7|00007"},  // a precision ends 0-padding
      {"%p1%.0d|%p2%.0d|", 0, 5, "|5|"},
      {"%p1%d", -2147483647 - 1, 0, "-2147483648"},
      {"%p1%c%p2%c", 'A', 0, "A\x80"},
      {"%p1%3c|%p1%:-3c|", 'z', 0, "  z|z  |"},
      // Constants.
      {"%{42}%d %'x'%d %'%'%c %{1908}%d", 0, 0, "42 120 % 1908"},
      // Arithmetic and logic, x op y with y on top.
      {"%p1%p2%+%d %p1%p2%-%d %p1%p2%*%d", 7, 3, "10 4 21"},
      {"%p1%p2%/%d %p1%p2%m%d %p1%{0}%/%d %p1%{0}%m%d", 7, 3, "2 1 0 0"},
      {"%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d", 6, 3, "2 7 5"},
      {"%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d", 6, 3, "001"},
      {"%p1%p2%A%d%p1%{0}%A%d%p2%{0}%O%d%{0}%{0}%O%d", 6, 3, "1010"},
      {"%p1%!%d%p2%!%d%p1%~%d", 0, 3, "10-1"},
      {"%p1%{0}%{1}%-%/%d %p1%{0}%{1}%-%m%d %p2%p1%/%d", 5, -7, "-5 0 -1"},
      {"%p2%{2}%/%d %p2%{2}%m%d", 0, -7, "-3 -1"},
      // The widest conversion there may be.
      {"%p1%64d", 1, 0, "                                                               1"},
      // Variables: dynamic a-z, static A-Z.
      {"%p1%Pa%p2%Pz%gz%d%ga%d%gb%d", 1, 2, "210"},
      {"%p1%PQ%gQ%d", 5, 0, "5"},
      // Conditionals: if-then, if-then-else, else-if chains, nesting.
      {"%?%p1%t[yes]%;.", 1, 0, "[yes]."},
      {"%?%p1%t[yes]%;.", 0, 0, "."},
      {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 3, 0, "33m"},
      {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 12, 0, "94m"},
      {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 99, 0, "38;5;99m"},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;", 1, 0, "B"},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;", 1, 1, "A"},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;", 0, 1, "C"},
      {"%?%p1%t%'%'%c%e%%;%;", 0, 0, "%;"},
      {"%?%p1%tA", 0, 0, ""},  // a part left open ends with the string
      {"%?%p1%tA%eB", 1, 0, "A"},
      {"%?%p1%tA%eB", 0, 0, "B"},
      // The stack holds 32 numbers: a push onto a full one is lost.
      {"%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}"
       "%{18}%{19}%{20}%{21}%{22}%{23}%{24}%{25}%{26}%{27}%{28}%{29}%{30}%{31}%{32}%{33}%d",
       0, 0, "32"},
      // An empty stack gives 0; padding is dropped wherever it stands.
      {"%d%+%d", 0, 0, "00"},
      {"\x1b[%i%p1%d;%p2%dH$<5>", 4, 9, "\x1b[5;10H"},
      {"a$<5*/>b$", 0, 0, "ab$"},
      {"a$<>b", 0, 0, "ab"},
      {"$$<5><5>", 0, 0, "$<5>"},  // one pass: what is left after a padding stays
  };
  // The longest output before its padding is dropped: 256 bytes.
  std::string longest = "x$<" + std::string(252, '1') + ">";
  EXPECT_EQ(Formatted(TermParam(longest), 0), "x");
  EXPECT_FALSE(TermParam(longest + "y").Present());
  for (const Case& c : cases) {
    TermParam param(c.capability);
    ASSERT_TRUE(param.Present()) << c.capability << ": " << TermParamProblem(c.capability);
    EXPECT_EQ(Formatted(param, c.p1, c.p2), c.bytes) << c.capability;
  }
}

// Static variables keep their value from one formatting to the next.
TEST(TermParam, StaticVariablesLastBetweenFormattings) {
  TermParam param("%gA%d%p1%PA");
  EXPECT_EQ(Formatted(param, 5), "0");
  EXPECT_EQ(Formatted(param, 7), "5");
  EXPECT_EQ(Formatted(param, 9), "7");
  TermParam dynamic("%ga%d%p1%Pa");
  EXPECT_EQ(Formatted(dynamic, 5), "0");
  EXPECT_EQ(Formatted(dynamic, 7), "0");
}

// What a user's entry may hold that cannot be formatted counts as absent,
// with a reason: string parameters in every spelling, malformed sequences,
// output without bound. Among them the strings that once crashed the programs.
TEST(TermParam, StringsThatCannotBeFormattedAreAbsent) {
  const std::string refused[] = {
      "%p1%5:s",
      "%p1%\234pd%1%%l1%d",
      "%11%%5s",
      "%#%%%%#%%s",
      "\x1b[%p1%s;%p2%dH",
      "\x1b[%p1%l%dm",
      "%p1%5s",
      "%p1%:-5s",
      "%p1%.3s",
      "%p1%:-+ 10.2s",
      "%",
      "%p",
      "%p0",
      "%pa",
      "%P",
      "%P1",
      "%g",
      "%'a",
      "%'ab'",
      "%{",
      "%{12",
      "%{}",
      "%{12a}",
      "%{99999999999}",
      "%5",
      "%:",
      "%.",
      "%z",
      "%5:d",
      "%{-1}",
      "%99d",
      "%.99d",
      "%p1%100d",
      "%p1%65d",
      "%.65d",
      "%#",
      "%p1%d" + std::string(70, 'x'),
      "%p1%62d%p1%d",  // 65 bytes once the number has three digits
      std::string(300, 'y'),
  };
  for (const std::string& s : refused) {
    TermParam param(s);
    EXPECT_FALSE(param.Present()) << testing::PrintToString(s);
    EXPECT_FALSE(TermParamProblem(s).empty()) << testing::PrintToString(s);
    char buf[TermParam::kMaxBytes];
    EXPECT_EQ(param.Format(buf, 1, 2), 0);
    EXPECT_EQ(Formatted(param, 1, 2), "");
  }
  EXPECT_FALSE(TermParam("").Present());
  EXPECT_FALSE(TermParam().Present());
  EXPECT_NE(TermParamProblem("%{99999999999}").find("too large"), std::string::npos);
  EXPECT_NE(TermParamProblem("%p1%100d").find("width"), std::string::npos);
  EXPECT_EQ(TermParamProblem(""), "");
  // A literal %% before an s is no string parameter.
  TermParam literal("%%s%p1%d");
  ASSERT_TRUE(literal.Present());
  EXPECT_EQ(Formatted(literal, 7), "%s7");
}

}  // namespace
}  // namespace qbtest
