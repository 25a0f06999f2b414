// Reading the terminal's capabilities from terminfo.
#include "platform/host/display/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <utility>

namespace qb {

namespace {

// A terminfo string as it stands, or "" when the terminal has none.
std::string Raw(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// A terminfo flag.
bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

}  // namespace

std::string TerminalString(const char* name) {
  return WithoutPadding(Raw(name));
}

// A string the terminal has that did not compile and format within bounds
// names the entry as one that cannot be used; only such a string is tried again, for the reason.
std::string TerminalDriveProblem(const TerminalCaps& c) {
  const std::pair<const char*, const TermParam*> formatted[] = {
      {"cup", &c.cup},     {"hpa", &c.hpa},     {"vpa", &c.vpa},   {"cuf", &c.cuf},
      {"ech", &c.ech},     {"ich", &c.ich},     {"rep", &c.rep},   {"csr", &c.csr},
      {"setaf", &c.setaf}, {"setab", &c.setab}, {"setf", &c.setf}, {"setb", &c.setb}};
  for (const auto& [name, param] : formatted) {
    if (param->Present()) continue;
    std::string problem = TermParamProblem(Raw(name));
    if (!problem.empty()) return "has a " + std::string(name) + " that cannot be used: " + problem;
  }
  if (!c.cup.Present()) return "cannot position the cursor";
  return "";
}

TerminalCaps LoadTerminalCaps() {
  TerminalCaps c;
  c.cup = TermParam(Raw("cup"));
  c.hpa = TermParam(Raw("hpa"));
  c.vpa = TermParam(Raw("vpa"));
  c.cuf = TermParam(Raw("cuf"));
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
  c.enacs = TerminalString("enacs");
  c.rmir = TerminalString("rmir");
  c.smam = TerminalString("smam");
  c.rmam = TerminalString("rmam");
  c.smm = TerminalString("smm");
  c.autoMargin = Flag("am");
  c.eatNewline = Flag("xenl");
  c.backColourErase = Flag("bce");
  bool canColour =
      (c.setaf.Present() && c.setab.Present()) || (c.setf.Present() && c.setb.Present());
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
