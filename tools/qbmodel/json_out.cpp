// JSON strings and the one-object writer of the --json outputs.
#include "tools/qbmodel/json_out.h"

#include <cstdio>

namespace qb::tool {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when none starts there.
size_t Utf8Length(std::string_view text, size_t i) {
  auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b = at(i);
  size_t n = b < 0x80                 ? 1
             : b >= 0xC2 && b <= 0xDF ? 2
             : b >= 0xE0 && b <= 0xEF ? 3
             : b >= 0xF0 && b <= 0xF4 ? 4
                                      : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF.
  if (n == 3 && b == 0xE0 && at(i + 1) < 0xA0) return 0;
  if (n == 3 && b == 0xED && at(i + 1) >= 0xA0) return 0;
  if (n == 4 && b == 0xF0 && at(i + 1) < 0x90) return 0;
  if (n == 4 && b == 0xF4 && at(i + 1) >= 0x90) return 0;
  return n;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    uint8_t b = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", b);
      out += buf;
    } else if (size_t n = Utf8Length(text, i); n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is no UTF-8
    } else {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

void JsonWriter::Lead(std::string_view key) {
  if (!first_.empty()) {
    if (!first_.back()) out_ += ", ";
    first_.back() = false;
  }
  if (!key.empty()) out_ += JsonString(key) + ": ";
}

JsonWriter& JsonWriter::Open(char bracket, std::string_view key) {
  Lead(key);
  out_ += bracket;
  first_.push_back(true);
  closer_.push_back(bracket == '{' ? '}' : ']');
  return *this;
}

JsonWriter& JsonWriter::Close() {
  out_ += closer_.back();
  closer_.pop_back();
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::Text(std::string_view key, std::string_view value) {
  Lead(key);
  out_ += JsonString(value);
  return *this;
}

JsonWriter& JsonWriter::Number(std::string_view key, uint64_t value) {
  Lead(key);
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(std::string_view key, bool value) {
  Lead(key);
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null(std::string_view key) {
  Lead(key);
  out_ += "null";
  return *this;
}

}  // namespace qb::tool
