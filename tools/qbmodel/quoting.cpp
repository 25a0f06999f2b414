// Quoting texts for TOML, JSON and the listings.
#include "tools/qbmodel/quoting.h"

#include <cstdint>
#include <cstdio>

namespace qb::tool {

// Turns text into double-quoted output, one character at a time, with the rule choosing the
// control-byte escape and the handling of invalid UTF-8. Quoted relies on Utf8SequenceLength to
// accept or refuse each non-ASCII sequence when replacement is on. The index given there must lie
// inside the text, since the lead byte is read unchecked.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b = at(i);
  if (b < 0x80) return 1;
  size_t n = b >= 0xC2 && b <= 0xDF   ? 2
             : b >= 0xE0 && b <= 0xEF ? 3
             : b >= 0xF0 && b <= 0xF4 ? 4
                                      : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  uint8_t second = at(i + 1);
  if (b == 0xE0 && second < 0xA0) return 0;  // overlong
  if (b == 0xED && second > 0x9F) return 0;  // surrogate
  if (b == 0xF0 && second < 0x90) return 0;  // overlong
  if (b == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
  return n;
}

std::string Quoted(std::string_view text, const QuoteRule& rule) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    uint8_t b = static_cast<uint8_t>(c);
    size_t n = 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, rule.controlEscape, b);
      out += buf;
    } else if (b < 0x80 || !rule.replaceInvalid) {
      // With replacement off, bytes from 0x80 up are copied singly and unchecked, so invalid UTF-8
      // passes through unchanged.
      out += c;
    } else if (n = Utf8SequenceLength(text, i); n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is no UTF-8
      // Skipping just one byte lets the next be judged afresh: E4 B8 41 gives two replacement
      // characters, then A.
      n = 1;
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out + "\"";
}

}  // namespace qb::tool
