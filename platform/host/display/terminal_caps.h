// What the terminal in use can do, read once from its terminfo entry before
// the screen is set up: the sequences the display writes, formatted where
// they take parameters, and the line-drawing characters it has.
#pragma once

#include <array>
#include <string>

#include "platform/host/display/term_param.h"

namespace qb {

struct TerminalCaps {
  TermParam cup, hpa, vpa, cuf, ech, ich, rep, csr;
  TermParam setaf, setab, setf, setb;
  std::string cr, cuf1, cub1, cud1, cuu1, el, clear, sgr0, op, bold, rev, ich1;
  std::string smacs, rmacs, civis, cnorm, bel;
  std::string smcup, rmcup, smkx, rmkx;
  std::string enacs, rmir, smam, rmam, smm;  // for the known state the screen starts in
  bool autoMargin = false;                   // writing the last column wraps
  bool eatNewline = false;                   // ... only when the next character comes
  bool backColourErase = false;              // clearing fills with the current background
  int colours = 0;                           // 0: no colours
  // The terminal's byte for each VT100 line-drawing character (acsc); 0 where it has none.
  std::array<char, 128> acs{};
  // True when sgr0 also leaves the line-drawing set.
  bool sgr0EndsAcs = false;
};

// The capabilities of the current terminfo entry.
TerminalCaps LoadTerminalCaps();
// The same into caps, every one of them set (none when no entry is current).
void ReadTerminalCaps(TerminalCaps& caps);
// A terminfo string without its padding, or "" when the terminal has none.
std::string TerminalString(const char* name);
// Why the terminal whose capabilities these are cannot drive the screen, as
// the end of a sentence ("cannot position the cursor"), or "" when it can.
// Every string that the display formats with numbers must format.
std::string TerminalDriveProblem(const TerminalCaps& caps);

}  // namespace qb
