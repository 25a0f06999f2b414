// The full screen's terminal modes.
#include "platform/host/terminal/terminal_modes.h"

namespace qb {

termios FullScreenModes(const termios& shell, bool raw) {
  termios t = shell;
  // One byte at a time, unechoed; Enter arrives as CR and a line end goes
  // out as it was written; interrupt keys do not flush what is typed ahead.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  t.c_lflag |= ISIG | NOFLSH;
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (raw) {
    // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-V, Ctrl-S/Ctrl-Q and a break are input too.
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK);
  }
  return t;
}

}  // namespace qb
