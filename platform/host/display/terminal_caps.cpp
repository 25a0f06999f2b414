// Reading the terminal's capabilities from terminfo.
#include "platform/host/display/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <utility>

namespace qb {

namespace {

// A string of the entry as it stands, or "" where the terminal has none.
std::string Text(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// A terminfo string found by its name, as it stands.
std::string Raw(const char* name) {
  return Text(tigetstr(name));
}

}  // namespace

std::string TerminalString(const char* name) {
  return WithoutPadding(Raw(name));
}

// A string the terminal has that did not compile and format within bounds
// names the entry as one that cannot be used; only such a string is tried
// again, for the reason.
std::string TerminalDriveProblem(const TerminalCaps& c) {
  if (cur_term == nullptr) return "has no terminfo entry";
  struct Formatted {
    const char* name;
    const TermParam& param;
    const char* text;  // as the entry has it
  };
  const Formatted formatted[] = {
      {"cup", c.cup, cursor_address},       {"hpa", c.hpa, column_address},
      {"vpa", c.vpa, row_address},          {"cuf", c.cuf, parm_right_cursor},
      {"ech", c.ech, erase_chars},          {"ich", c.ich, parm_ich},
      {"rep", c.rep, repeat_char},          {"csr", c.csr, change_scroll_region},
      {"setaf", c.setaf, set_a_foreground}, {"setab", c.setab, set_a_background},
      {"setf", c.setf, set_foreground},     {"setb", c.setb, set_background}};
  for (const Formatted& f : formatted) {
    if (f.param.Present()) continue;
    std::string problem = TermParamProblem(Text(f.text));
    if (!problem.empty())
      return "has a " + std::string(f.name) + " that cannot be used: " + problem;
  }
  if (!c.cup.Present()) return "cannot position the cursor";
  return "";
}

// The capabilities are read from the entry's tables by position, as term.h's
// own names for them read them: looking each up by its name would cost a
// search (and a table of names built for it) per capability.
void ReadTerminalCaps(TerminalCaps& c) {
  if (cur_term == nullptr) return;
  const std::pair<TermParam TerminalCaps::*, const char*> numeric[] = {
      {&TerminalCaps::cup, cursor_address},
      {&TerminalCaps::hpa, column_address},
      {&TerminalCaps::vpa, row_address},
      {&TerminalCaps::cuf, parm_right_cursor},
      {&TerminalCaps::cub, parm_left_cursor},
      {&TerminalCaps::cuu, parm_up_cursor},
      {&TerminalCaps::cud, parm_down_cursor},
      {&TerminalCaps::ech, erase_chars},
      {&TerminalCaps::ich, parm_ich},
      {&TerminalCaps::rep, repeat_char},
      {&TerminalCaps::csr, change_scroll_region},
      {&TerminalCaps::setaf, set_a_foreground},
      {&TerminalCaps::setab, set_a_background},
      {&TerminalCaps::setf, set_foreground},
      {&TerminalCaps::setb, set_background}};
  for (const auto& [member, text] : numeric) c.*member = TermParam(Text(text));
  const std::pair<std::string TerminalCaps::*, const char*> plain[] = {
      {&TerminalCaps::cr, carriage_return},
      {&TerminalCaps::cuf1, cursor_right},
      {&TerminalCaps::cub1, cursor_left},
      {&TerminalCaps::cud1, cursor_down},
      {&TerminalCaps::cuu1, cursor_up},
      {&TerminalCaps::ht, tab},
      {&TerminalCaps::cbt, back_tab},
      {&TerminalCaps::home, cursor_home},
      {&TerminalCaps::ich1, insert_character},
      {&TerminalCaps::el, clr_eol},
      {&TerminalCaps::clear, clear_screen},
      {&TerminalCaps::sgr0, exit_attribute_mode},
      {&TerminalCaps::op, orig_pair},
      {&TerminalCaps::bold, enter_bold_mode},
      {&TerminalCaps::rev, enter_reverse_mode},
      {&TerminalCaps::smacs, enter_alt_charset_mode},
      {&TerminalCaps::rmacs, exit_alt_charset_mode},
      {&TerminalCaps::civis, cursor_invisible},
      {&TerminalCaps::cnorm, cursor_normal},
      {&TerminalCaps::bel, bell},
      {&TerminalCaps::smcup, enter_ca_mode},
      {&TerminalCaps::rmcup, exit_ca_mode},
      {&TerminalCaps::smkx, keypad_xmit},
      {&TerminalCaps::rmkx, keypad_local},
      {&TerminalCaps::enacs, ena_acs},
      {&TerminalCaps::rmir, exit_insert_mode},
      {&TerminalCaps::smam, enter_am_mode},
      {&TerminalCaps::rmam, exit_am_mode},
      {&TerminalCaps::smm, meta_on}};
  for (const auto& [member, text] : plain) c.*member = WithoutPadding(Text(text));
  c.autoMargin = auto_right_margin;
  c.eatNewline = eat_newline_glitch;
  c.backColourErase = back_color_erase;
  bool canColour =
      (c.setaf.Present() && c.setab.Present()) || (c.setf.Present() && c.setb.Present());
  c.initTabs = std::max(0, static_cast<int>(init_tabs));
  int colours = max_colors;  // at most 32767 here, which every use of it takes as many
  c.colours = canColour && colours >= 8 ? colours : 0;
  std::string acsc = Text(acs_chars);
  c.acs.fill(0);
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    unsigned char vt = static_cast<unsigned char>(acsc[i]);
    if (vt < 128) c.acs[vt] = acsc[i + 1];
  }
  if (c.smacs.empty() || c.rmacs.empty()) c.acs.fill(0);
  c.sgr0EndsAcs = !c.rmacs.empty() && c.sgr0.find(c.rmacs) != std::string::npos;
  if (c.clear.empty()) c.clear = "\x1b[H\x1b[2J";
  if (c.cr.empty()) c.cr = "\r";
}

TerminalCaps LoadTerminalCaps() {
  TerminalCaps c;
  ReadTerminalCaps(c);
  return c;
}

}  // namespace qb
