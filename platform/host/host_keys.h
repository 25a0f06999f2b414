// Reads one input from the terminal through ncurses and names it for the key map.
#pragma once

#include <curses.h>

#include "platform/host/host_keymap.h"

namespace qb {

enum class InputEvent : uint8_t { Key, Resize, End };

struct TerminalRead {
  InputEvent event = InputEvent::Key;
  TermInput input;
};

// Waits for the next input on the window (keypad mode): a key, a resize, or
// the end of input (the terminal went away).
TerminalRead ReadTerminalInput(WINDOW* window);

}  // namespace qb
