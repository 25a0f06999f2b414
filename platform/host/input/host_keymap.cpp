// The key words of a PC keyboard for what a terminal sends.
#include "platform/host/input/host_keymap.h"

namespace qb {

namespace {

// Scan codes of 0x20..0x7E on a US keyboard (shifted characters share the key's code).
constexpr uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34,
    0x35,  // space ! " # $ % & ' ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0-9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // : ; < = > ? @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // A-Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                // [ \ ] ^ _ `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // a-z
    0x1A, 0x2B, 0x1B, 0x29,                                            // { | } ~
};

constexpr uint16_t kF1 = 0x3B00;

// Word of a scan code and a character.
constexpr uint16_t Word(uint8_t scan, uint8_t ch) {
  return static_cast<uint16_t>((scan << 8) | ch);
}

// Function keys: F1-F10, F11-F12, and shifted F1-F10.
uint16_t FunctionWord(uint8_t n) {
  if (n >= 1 && n <= 10) return static_cast<uint16_t>(kF1 + ((n - 1) << 8));
  if (n == 11) return 0x8500;
  if (n == 12) return 0x8600;
  if (n >= 13 && n <= 22) return static_cast<uint16_t>(0x5400 + ((n - 13) << 8));
  return kNoKeyWord;
}

// Characters typed with Alt: Alt+1..Alt+9, Alt+0 are F1..F10; letters give
// their scan code with character 0, as the BIOS reports Alt keys.
uint16_t AltWord(char32_t ch) {
  if (ch >= '1' && ch <= '9') return FunctionWord(static_cast<uint8_t>(ch - '0'));
  if (ch == '0') return FunctionWord(10);
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return Word(ScanCodeOf(ch), 0);
  return kNoKeyWord;
}

// Control characters as the BIOS reports Ctrl with a key.
uint16_t ControlWord(char32_t ch) {
  switch (ch) {
    case 0x1B:
      return 0x011B;  // Esc
    case '\r':
    case '\n':
      return 0x1C0D;  // Enter
    case 0x08:
    case 0x7F:
      return 0x0E08;  // Backspace (^H or ^?)
    case '\t':
      return 0x0F09;
    case 0x0C:
      return kRepaintKeyWord;  // Ctrl-L
    case 0x00:
      return 0x0300;  // Ctrl-@
    case 0x1C:
      return 0x2B1C;
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    default:  // Ctrl-A .. Ctrl-Z (Ctrl-C is 0x2E03)
      return Word(ScanCodeOf(U'a' + (ch - 1)), static_cast<uint8_t>(ch));
  }
}

}  // namespace

// US scan code of a printable ASCII character.
uint8_t ScanCodeOf(char32_t ch) {
  if (ch < 0x20 || ch > 0x7E) return 0;
  return kScan[ch - 0x20];
}

// One terminal input to its key word.
uint16_t KeyWordFor(const TermInput& in) {
  switch (in.key) {
    case TermKey::Function:
      return FunctionWord(in.function);
    case TermKey::Up:
      return 0x4800;
    case TermKey::Down:
      return 0x5000;
    case TermKey::Left:
      return 0x4B00;
    case TermKey::Right:
      return 0x4D00;
    case TermKey::PgUp:
      return 0x4900;
    case TermKey::PgDn:
      return 0x5100;
    case TermKey::Home:
      return 0x4700;
    case TermKey::End:
      return 0x4F00;
    case TermKey::Ins:
      return 0x5200;
    case TermKey::Del:
      return 0x5300;
    case TermKey::Enter:
      return 0x1C0D;
    case TermKey::Backspace:
      return 0x0E08;
    case TermKey::BackTab:
      return 0x0F00;
    case TermKey::Unknown:
      return kUnknownKeyWord;
    case TermKey::Char:
      break;
  }
  char32_t ch = in.ch;
  if (in.alt) return AltWord(ch);
  if (ch < 0x20 || ch == 0x7F) return ControlWord(ch);
  if (ch < 0x7F) return Word(ScanCodeOf(ch), static_cast<uint8_t>(ch));
  // Non-ASCII input: no scan code and a character byte of 0x80 or more.
  return static_cast<uint16_t>(ch <= 0xFF ? ch : (0x80 | (ch & 0x7F)));
}

}  // namespace qb
