// Terminal input to keyboard BIOS key words, as a pure function so that the
// mapping can be checked without a terminal.
#pragma once

#include <cstdint>

namespace qb {

// The named keys a terminal reports (besides characters).
enum class TermKey : uint8_t {
  Char,      // a character: ch
  Function,  // function key number `function` (13..24 are shifted F1..F12)
  Up,
  Down,
  Left,
  Right,
  PgUp,
  PgDn,
  Home,
  End,
  Ins,
  Del,
  Enter,
  Backspace,
  BackTab,
  Unknown,  // a whole escape sequence that names no key we know
};

struct TermInput {
  TermKey key = TermKey::Char;
  char32_t ch = 0;
  uint8_t function = 0;
  bool alt = false;  // the character came right after an Esc (Alt held)
};

// No key word: the input is dropped (mouse reports, unknown keys).
inline constexpr uint16_t kNoKeyWord = 0xFFFF;
// Ctrl-L: repaint the screen; not passed on as a key.
inline constexpr uint16_t kRepaintKeyWord = 0xFFFE;
// An unknown escape sequence: a key no loop binds, so it beeps once.
inline constexpr uint16_t kUnknownKeyWord = 0xFF00;

// The BIOS key word of one terminal input: scan code high, character low.
uint16_t KeyWordFor(const TermInput& input);
// US-keyboard scan code of a printable ASCII character (0 when none).
uint8_t ScanCodeOf(char32_t ch);

}  // namespace qb
