// Terminal input to BIOS key words.
#include "platform/host/input/host_keymap.h"

#include <gtest/gtest.h>

namespace qbtest {
using namespace qb;
namespace {

// A character input.
TermInput Char(char32_t ch, bool alt = false) {
  // The key field keeps its default, so this relies on a fresh TermInput being a character input.
  TermInput in;
  in.ch = ch;
  in.alt = alt;
  return in;
}

// A named key.
TermInput Key(TermKey key, uint8_t function = 0) {
  // The function number matters for TermKey::Function alone; other keys leave it 0.
  TermInput in;
  in.key = key;
  in.function = function;
  return in;
}

TEST(KeyMap, TerminalInputGivesBiosKeyWords) {
  // The high byte is the scan code and the low byte the character: y is 0x15 and 0x79, and Y
  // changes only the low byte to 0x59. Keys without a character have 0 there. F1 to F10 run from
  // 0x3B to 0x44, F11 jumps to 0x85, and function 13 stands for Shift-F1. Alt with a digit gives
  // the same word as a function key, so Alt+9 equals F9, 0x43.
  struct Case {
    const char* name;
    TermInput in;
    uint16_t word;
  } cases[] = {
      {"F1", Key(TermKey::Function, 1), 0x3B00},
      {"F5", Key(TermKey::Function, 5), 0x3F00},
      {"F10", Key(TermKey::Function, 10), 0x4400},
      {"F11", Key(TermKey::Function, 11), 0x8500},
      {"Shift-F1", Key(TermKey::Function, 13), 0x5400},
      {"unknown key", Key(TermKey::Function, 0), kNoKeyWord},
      {"Up", Key(TermKey::Up), 0x4800},
      {"Down", Key(TermKey::Down), 0x5000},
      {"Left", Key(TermKey::Left), 0x4B00},
      {"Right", Key(TermKey::Right), 0x4D00},
      {"PgUp", Key(TermKey::PgUp), 0x4900},
      {"PgDn", Key(TermKey::PgDn), 0x5100},
      {"Home", Key(TermKey::Home), 0x4700},
      {"End", Key(TermKey::End), 0x4F00},
      {"Ins", Key(TermKey::Ins), 0x5200},
      {"Del", Key(TermKey::Del), 0x5300},
      {"keypad Enter", Key(TermKey::Enter), 0x1C0D},
      {"Backspace key", Key(TermKey::Backspace), 0x0E08},
      {"Enter as CR", Char('\r'), 0x1C0D},
      {"Enter as LF", Char('\n'), 0x1C0D},
      {"Esc", Char(0x1B), 0x011B},
      {"^H", Char(0x08), 0x0E08},
      {"^?", Char(0x7F), 0x0E08},
      {"Tab", Char('\t'), 0x0F09},
      {"Ctrl-C", Char(0x03), 0x2E03},
      {"Ctrl-L repaints", Char(0x0C), kRepaintKeyWord},
      {"y", Char('y'), 0x1579},
      {"Y", Char('Y'), 0x1559},
      {"n", Char('n'), 0x316E},
      {"N", Char('N'), 0x314E},
      {"a", Char('a'), 0x1E61},
      {"r", Char('r'), 0x1372},
      {"1", Char('1'), 0x0231},
      {"0", Char('0'), 0x0B30},
      {"space", Char(' '), 0x3920},
      {"_", Char('_'), 0x0C5F},
      {"backslash", Char('\\'), 0x2B5C},
      {"~", Char('~'), 0x297E},
      {"Alt+1", Char('1', true), 0x3B00},
      {"Alt+9", Char('9', true), 0x4300},
      {"Alt+0", Char('0', true), 0x4400},
      {"Alt+x", Char('x', true), 0x2D00},
      {"Alt+.", Char('.', true), kNoKeyWord},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyWordFor(c.in), c.word) << c.name;
}

TEST(KeyMap, NonAsciiInputHasAHighCharacterByte) {
  // Cutting these code points to their low byte would go wrong: U+4E2D would end in 0x2D, an ASCII
  // minus, and U+0100 in 0. A low byte of 0x80 or more keeps them from passing for an ASCII key.
  for (char32_t ch : {U'\u00E9', U'\u4E2D', U'\u6587', U'\uFF01', U'\u0100', U'\U0001F600'}) {
    uint16_t word = KeyWordFor(Char(ch));
    EXPECT_GE(word & 0xFF, 0x80) << static_cast<uint32_t>(ch);
    EXPECT_NE(word, kNoKeyWord);
  }
}

}  // namespace
}  // namespace qbtest
