// Escapes, hex and quoting of byte strings in model sources.
#include "tools/qbmodel/source_text.h"

#include <cstdio>

#include "model/gb2312.h"

namespace qb::source {

namespace {

// Value of one hex digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

// "U+4E2D '中'" for the UTF-8 character at the start of text.
std::string DescribeChar(std::string_view text) {
  size_t n = Utf8Length(static_cast<unsigned char>(text[0]));
  if (n > text.size()) n = text.size();
  uint32_t cp = static_cast<unsigned char>(text[0]);
  if (n > 1) {
    cp &= 0x3F >> (n - 1);
    for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", cp);
  if (cp < 0x20 || cp == 0x7F) return buf;
  return std::string(buf) + " '" + std::string(text.substr(0, n)) + "'";
}

// Appends a run of non-escape characters, converted to GB2312.
bool AppendPlain(std::string_view run, Bytes& out, std::string& error) {
  std::string gb;
  if (!ToGb(run, gb, error)) return false;
  out.insert(out.end(), gb.begin(), gb.end());
  return true;
}

// Byte of a one-letter escape, or -1.
int SimpleEscape(char c) {
  switch (c) {
    case 'e':
      return 0x1B;
    case 'n':
      return 0x0A;
    case 'r':
      return 0x0D;
    case 't':
      return 0x09;
    case 'f':
      return 0x0C;
    case '0':
      return 0x00;
    case '\\':
      return '\\';
    default:
      return -1;
  }
}

}  // namespace

// Escapes to bytes; plain runs through GB2312.
bool Unescape(std::string_view text, Bytes& out, std::string& error) {
  out.clear();
  size_t runStart = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    if (!AppendPlain(text.substr(runStart, i - runStart), out, error)) return false;
    if (i + 1 >= text.size()) {
      error = "escape '\\' at the end of the text";
      return false;
    }
    char c = text[i + 1];
    if (c == 'x') {
      int hi = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      int lo = i + 3 < text.size() ? HexDigit(text[i + 3]) : -1;
      if (hi < 0 || lo < 0) {
        error = "\\x must be followed by two hex digits";
        return false;
      }
      out.push_back(static_cast<uint8_t>(hi * 16 + lo));
      i += 4;
    } else if (int b = SimpleEscape(c); b >= 0) {
      out.push_back(static_cast<uint8_t>(b));
      i += 2;
    } else {
      error = std::string("unknown escape '\\") + c + "' (use \\e \\xHH \\\\ \\n \\r \\t \\f \\0)";
      return false;
    }
    runStart = i;
  }
  return AppendPlain(text.substr(runStart), out, error);
}

// Bytes to escaped text that Unescape reads back to the same bytes.
std::string Escape(const Bytes& bytes) {
  std::string s;
  for (uint8_t b : bytes) {
    switch (b) {
      case 0x1B:
        s += "\\e";
        continue;
      case 0x0A:
        s += "\\n";
        continue;
      case 0x0D:
        s += "\\r";
        continue;
      case 0x09:
        s += "\\t";
        continue;
      case 0x0C:
        s += "\\f";
        continue;
      case '\\':
        s += "\\\\";
        continue;
      default:
        break;
    }
    if (b >= 0x20 && b < 0x7F && b != '\'') {
      s.push_back(static_cast<char>(b));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    }
  }
  return s;
}

// Text when at least 60 % of the bytes are printable ASCII or ESC.
bool LooksLikeText(const Bytes& bytes) {
  size_t printable = 0;
  for (uint8_t b : bytes)
    if ((b >= 0x20 && b < 0x7F) || b == 0x1B) ++printable;
  return !bytes.empty() && printable * 5 >= bytes.size() * 3;
}

// Hex pairs, whitespace between pairs allowed.
bool ParseHex(std::string_view text, Bytes& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    int hi = HexDigit(c);
    int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (hi < 0 || lo < 0) {
      error = "not a pair of hex digits at character " + std::to_string(i + 1);
      return false;
    }
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// Hex pairs as a TOML string, multi-line when longer than 32 bytes.
std::string HexLiteral(const Bytes& bytes) {
  std::string s;
  bool multi = bytes.size() > 32;
  s += multi ? "'''\n" : "\"";
  for (size_t i = 0; i < bytes.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i > 0) s += (multi && i % 32 == 0) ? "\n" : " ";
    s += buf;
  }
  s += multi ? "\n'''" : "\"";
  return s;
}

// TOML basic string with ", \ and control characters escaped.
std::string Quote(std::string_view utf8) {
  std::string s = "\"";
  for (char ch : utf8) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      s.push_back('\\');
      s.push_back(ch);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      s += buf;
    } else {
      s.push_back(ch);
    }
  }
  return s + "\"";
}

// UTF-8 to GB2312 with the offending character named.
bool ToGb(std::string_view utf8, std::string& out, std::string& error) {
  size_t bad = 0;
  if (Utf8ToGb2312(utf8, out, &bad)) return true;
  if (bad < utf8.size())
    error = "character " + DescribeChar(utf8.substr(bad)) + " has no GB2312 form";
  else
    error = "text is not valid UTF-8";
  return false;
}

// GB2312 to UTF-8, only when the conversion is exact both ways.
bool FromGb(std::string_view gb, std::string& utf8) {
  utf8 = Gb2312ToUtf8(gb);
  std::string back;
  return Utf8ToGb2312(utf8, back) && back == gb;
}

}  // namespace qb::source
