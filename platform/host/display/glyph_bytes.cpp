// Glyph characters to the bytes the terminal is sent.
#include "platform/host/display/glyph_bytes.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace qb {

namespace {

// What a line-drawing character looks like where the terminal has none.
char AsciiLine(char vt) {
  // Takes the codes LineDrawingOf returns; its corners, tees and crossing have no case here and
  // all come out as '+'.
  switch (vt) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
      return ':';
    case '0':
      return '#';
    default:
      return '+';
  }
}

// One byte of text.
GlyphText Single(char byte, bool acs = false) {
  GlyphText t;
  t.bytes[0] = byte;
  t.length = 1;
  t.acs = acs;
  return t;
}

}  // namespace

char LineDrawingOf(char32_t code) {
  // Double and single lines share one code, so U+2554 and U+250C both give 'l' and the difference
  // is lost.
  switch (code) {
    case U'\u2550':
    case U'\u2500':
      return 'q';
    case U'\u2551':
    case U'\u2502':
      return 'x';
    case U'\u2554':
    case U'\u250C':
      return 'l';
    case U'\u2557':
    case U'\u2510':
      return 'k';
    case U'\u255A':
    case U'\u2514':
      return 'm';
    case U'\u255D':
    case U'\u2518':
      return 'j';
    case U'\u251C':
      return 't';
    case U'\u2524':
      return 'u';
    case U'\u252C':
      return 'w';
    case U'\u2534':
      return 'v';
    case U'\u253C':
      return 'n';
    // The three shades fold into one code, so their densities can't be told apart once this stands
    // in for them.
    case U'\u2591':
    case U'\u2592':
    case U'\u2593':
      return 'a';
    case U'\u2588':
      return '0';
    default:
      return 0;
  }
}

void GlyphEncoder::Begin(const TerminalCaps* caps) {
  caps_ = caps;
  // The answer follows the locale in force at this moment, so setlocale must have run before
  // Begin; a later change of locale is not noticed.
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool GlyphEncoder::Encode(char32_t code, GlyphText* out) const {
  if (utf8_) {
    char* b = out->bytes;
    if (code < 0x80) {
      b[0] = static_cast<char>(code);
      out->length = 1;
    } else if (code < 0x800) {
      b[0] = static_cast<char>(0xC0 | (code >> 6));
      b[1] = static_cast<char>(0x80 | (code & 0x3F));
      out->length = 2;
    } else if (code < 0x10000) {
      // Four bits, then six and six: U+2500 gives E2 94 80.
      b[0] = static_cast<char>(0xE0 | (code >> 12));
      b[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      b[2] = static_cast<char>(0x80 | (code & 0x3F));
      out->length = 3;
    } else {
      b[0] = static_cast<char>(0xF0 | (code >> 18));
      b[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      b[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      b[3] = static_cast<char>(0x80 | (code & 0x3F));
      out->length = 4;
    }
    return true;
  }
  // A fresh state for each character, so no shift state carries over from one glyph to the next.
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  size_t n = std::wcrtomb(buf, static_cast<wchar_t>(code), &state);
  // On failure out is left untouched, so a caller's GlyphText keeps its defaults.
  if (n == static_cast<size_t>(-1) || n == 0 || n > sizeof out->bytes) return false;
  std::memcpy(out->bytes, buf, n);
  out->length = static_cast<uint8_t>(n);
  return true;
}

// Printable ASCII goes as it is; another character only where the locale
// gives it exactly one column. Line drawing stands in for box glyphs that
// the locale makes wide (the GB codesets do), "?" for the rest.
GlyphText GlyphEncoder::Narrow(char32_t code) const {
  if (code < 0x80) return Single(static_cast<char>(code));
  GlyphText t;
  if (wcwidth(static_cast<wchar_t>(code)) == 1 && Encode(code, &t)) return t;
  char vt = LineDrawingOf(code);
  if (vt == 0) return Single('?');
  // The table is indexed by the VT100 code, and 0 means no entry: 'q' gives acs['q'] flagged as
  // line drawing, or else a plain '-'.
  char drawn = caps_->acs[static_cast<unsigned char>(vt)];
  return drawn != 0 ? Single(drawn, true) : Single(AsciiLine(vt));
}

GlyphText GlyphEncoder::Wide(char32_t code) const {
  GlyphText t;
  int width = wcwidth(static_cast<wchar_t>(code));
  if ((width == 1 || width == 2) && Encode(code, &t)) {
    // With a span of 1, as for the '?' below, PaintGlyph writes a space after it to fill the
    // second cell.
    t.span = static_cast<uint8_t>(width);
    return t;
  }
  return Single('?');
}

}  // namespace qb
