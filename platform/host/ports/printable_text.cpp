// Escaping and cutting texts before they reach a terminal.
#include "platform/host/ports/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace qb {

namespace {

// The length of the UTF-8 sequence at text[i] and its code point; 0 when the
// bytes there are not a well-formed, shortest-form sequence.
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t& cp) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  cp = len == 1 ? b : b & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// True for code points a terminal acts on or shows as nothing: C0 and C1
// controls, DEL, zero-width and direction marks, bidirectional overrides,
// line and paragraph separators, the byte-order mark.
bool Invisible(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
}

}  // namespace

std::string Printable(std::string_view text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size();) {
    if (chars == maxChars) {
      out += "…";
      break;
    }
    uint32_t cp = 0;
    size_t len = DecodeUtf8(text, i, cp);
    char esc[16];
    if (len == 0) {
      std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += esc;
      len = 1;
    } else if (Invisible(cp)) {
      if (cp < 0x80)
        std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned>(cp));
      else
        std::snprintf(esc, sizeof esc, "\\u{%04X}", static_cast<unsigned>(cp));
      out += esc;
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
    ++chars;
  }
  return out;
}

std::string DurationText(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

int FirstControlByte(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return b;
  }
  return -1;
}

}  // namespace qb
