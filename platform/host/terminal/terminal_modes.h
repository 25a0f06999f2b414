// The terminal modes of the full screen, made from the modes the shell left:
// characters one at a time (no line editing), no echo, no CR or NL
// translation either way, and, in raw mode, no signal or flow-control keys.
#pragma once

#include <termios.h>

namespace qb {

// The modes the full screen runs in, from the shell's: raw (Ctrl-C and the
// other signal keys arrive as characters) or with the signal keys working.
termios FullScreenModes(const termios& shell, bool raw);

}  // namespace qb
