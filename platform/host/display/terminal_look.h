// How a PC attribute byte looks on the terminal: a foreground and background
// colour where the terminal has colours (bright ones where it has 16, bold
// for a bright foreground where it has 8), reverse and bold where it has none.
#pragma once

#include <cstdint>

#include "platform/host/display/terminal_caps.h"

namespace qb {

struct Look {
  int8_t fg = -1;  // PC colour number 0-15; -1 for the terminal's default
  int8_t bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Look&) const = default;
  // The look the terminal has after sgr0.
  bool IsDefault() const { return fg < 0 && bg < 0 && !bold && !reverse; }
};

// The look of an attribute byte (low nibble foreground, high nibble background).
Look LookOf(uint8_t attr, const TerminalCaps& caps);
// The number setaf/setab take for a PC colour (blue is 4 there, red 1).
int AnsiColour(int pcColour);

}  // namespace qb
