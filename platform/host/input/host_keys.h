// Reads the terminal's input bytes and names them for the key map: the key
// decoder over standard input, with terminfo's key sequences for $TERM, and
// the wake-ups for resizes and for continuing after a stop.
#pragma once

#include <curses.h>

#include <string>
#include <vector>

#include "platform/host/input/host_keymap.h"
#include "platform/host/input/key_decoder.h"

namespace qb {

enum class InputEvent : uint8_t { Key, Resize, Resume, End };

struct TerminalRead {
  InputEvent event = InputEvent::Key;
  TermInput input;
};

// The named key of an ncurses key code (Function 0, no key word, for codes we do not use).
TermInput NamedKey(int code);

// A key's sequence from the terminal's terminfo entry, with its ncurses key code.
struct TerminfoKey {
  std::string bytes;
  int code;
};
// The sequences of the current terminfo entry for the keys we use (F1-F24,
// the arrows, PgUp, PgDn, Home, End, Ins, Del, keypad Enter, Backspace,
// Shift-Tab), each where ncurses would bind it to that key.
std::vector<TerminfoKey> TerminfoKeys();

class TerminalReader {
 public:
  explicit TerminalReader(int fd) : fd_(fd) {}
  // Adds the sequences of the current terminfo entry for the keys we use.
  void LoadTerminfoKeys();
  // Waits for the next input: a key, a resize, a resume after a stop, or
  // the end of input (the terminal went away). A lone Esc is a key once no
  // further byte has come for about 25 ms.
  TerminalRead Next();

 private:
  void ReadBytes(bool* ended);

  int fd_;
  KeyDecoder decoder_;
  std::vector<TermInput> queue_;  // inputs decoded, from head_ on not yet taken
  size_t head_ = 0;
};

}  // namespace qb
