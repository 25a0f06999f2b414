// PC attribute bytes to terminal looks.
#include "platform/host/display/terminal_look.h"

namespace qb {

int AnsiColour(int pcColour) {
  // PC order is black, blue, green, cyan, red, magenta, brown, white.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pcColour & 7] + (pcColour & 8);
}

Look LookOf(uint8_t attr, const TerminalCaps& caps) {
  Look look;
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
  if (caps.colours == 0) {
    look.reverse = (bg & 7) != 0;
    look.bold = (fg & 8) != 0;
    return look;
  }
  if (caps.colours >= 16) {
    look.fg = static_cast<int8_t>(fg);
    look.bg = static_cast<int8_t>(bg);
    return look;
  }
  look.fg = static_cast<int8_t>(fg & 7);
  look.bg = static_cast<int8_t>(bg & 7);
  look.bold = (fg & 8) != 0;
  return look;
}

}  // namespace qb
