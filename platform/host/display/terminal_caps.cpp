// Reading the terminal's capabilities from terminfo.
#include "platform/host/display/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <algorithm>

namespace qb {

namespace {

// A terminfo string as it stands, or "" when the terminal has none.
std::string Raw(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// The strings that take numbers and that the display or ncurses itself
// formats: the moves, erases, inserts, deletes, scrolls, colours and
// attributes. ncurses weighs its moves by formatting them when it sets the
// screen up, so one it would misread must keep the entry from being used.
constexpr const char* kNumericStrings[] = {
    "cup", "hpa", "vpa",  "cub", "cud",   "cuf",   "cuu",  "ech",  "rep", "ich",   "dch",   "il",
    "dl",  "csr", "indn", "rin", "setaf", "setab", "setf", "setb", "sgr", "initc", "initp", "scp"};

// A terminfo flag.
bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

}  // namespace

std::string TerminalString(const char* name) {
  return WithoutPadding(Raw(name));
}

std::string TerminalDriveProblem() {
  for (const char* name : kNumericStrings) {
    std::string problem = TermParamProblem(Raw(name));
    if (!problem.empty()) return "has a " + std::string(name) + " that cannot be used: " + problem;
  }
  if (!TermParam(Raw("cup")).Present()) return "cannot position the cursor";
  return "";
}

TerminalCaps LoadTerminalCaps() {
  TerminalCaps c;
  c.cup = TermParam(Raw("cup"));
  c.hpa = TermParam(Raw("hpa"));
  c.vpa = TermParam(Raw("vpa"));
  c.cuf = TermParam(Raw("cuf"));
  c.cub = TermParam(Raw("cub"));
  c.cuu = TermParam(Raw("cuu"));
  c.cud = TermParam(Raw("cud"));
  c.ech = TermParam(Raw("ech"));
  c.ich = TermParam(Raw("ich"));
  c.rep = TermParam(Raw("rep"));
  c.csr = TermParam(Raw("csr"));
  c.setaf = TermParam(Raw("setaf"));
  c.setab = TermParam(Raw("setab"));
  c.setf = TermParam(Raw("setf"));
  c.setb = TermParam(Raw("setb"));
  c.cr = TerminalString("cr");
  c.cuf1 = TerminalString("cuf1");
  c.cub1 = TerminalString("cub1");
  c.cud1 = TerminalString("cud1");
  c.cuu1 = TerminalString("cuu1");
  c.ht = TerminalString("ht");
  c.cbt = TerminalString("cbt");
  c.home = TerminalString("home");
  c.ich1 = TerminalString("ich1");
  c.el = TerminalString("el");
  c.clear = TerminalString("clear");
  c.sgr0 = TerminalString("sgr0");
  c.op = TerminalString("op");
  c.bold = TerminalString("bold");
  c.rev = TerminalString("rev");
  c.smacs = TerminalString("smacs");
  c.rmacs = TerminalString("rmacs");
  c.civis = TerminalString("civis");
  c.cnorm = TerminalString("cnorm");
  c.bel = TerminalString("bel");
  c.smcup = TerminalString("smcup");
  c.rmcup = TerminalString("rmcup");
  c.smkx = TerminalString("smkx");
  c.rmkx = TerminalString("rmkx");
  c.autoMargin = Flag("am");
  c.eatNewline = Flag("xenl");
  c.backColourErase = Flag("bce");
  bool canColour =
      (c.setaf.Present() && c.setab.Present()) || (c.setf.Present() && c.setb.Present());
  c.initTabs = std::max(0, tigetnum("it"));
  int colours = tigetnum("colors");
  c.colours = canColour && colours >= 8 ? colours : 0;
  std::string acsc = Raw("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    unsigned char vt = static_cast<unsigned char>(acsc[i]);
    if (vt < 128) c.acs[vt] = acsc[i + 1];
  }
  if (c.smacs.empty() || c.rmacs.empty()) c.acs.fill(0);
  c.sgr0EndsAcs = !c.rmacs.empty() && c.sgr0.find(c.rmacs) != std::string::npos;
  if (c.clear.empty()) c.clear = "\x1b[H\x1b[2J";
  if (c.cr.empty()) c.cr = "\r";
  return c;
}

}  // namespace qb
