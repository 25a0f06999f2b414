// Field readers of the model compiler: keys, texts, commands, numbers.
#include "tools/qbmodel/compile_fields.h"

#include <algorithm>

namespace qb::source {

namespace {

// Line of a node, 0 when unknown.
unsigned LineOf(const toml::node* n) {
  return n ? n->source().begin.line : 0;
}

// "qx.toml:42: item 'paper' displayName: "
std::string Prefix(const std::string& file, const toml::node* at, std::string_view where,
                   std::string_view field) {
  std::string s = file;
  // A line of 0 is left out, so a message without a node starts "qx.toml: ".
  if (unsigned line = LineOf(at)) s += ":" + std::to_string(line);
  s += ": ";
  if (!where.empty()) s += std::string(where) + (field.empty() ? ": " : " ");
  if (!field.empty()) s += std::string(field) + ": ";
  return s;
}

// Number of the three spellings of key present in t.
int CountSpellings(const toml::table& t, std::string_view key) {
  std::string k(key);
  return (t.contains(k) ? 1 : 0) + (t.contains(k + "_hex") ? 1 : 0) +
         (t.contains(k + "_raw") ? 1 : 0);
}

// The string at node, or a message.
bool StringAt(const toml::node* n, Diagnostics& d, std::string_view where, std::string_view field,
              std::string& out) {
  // n must not be null; ReadContent and ReadString check their lookup before they call this.
  if (auto s = n->value<std::string>()) {
    out = *s;
    return true;
  }
  d.Error(n, where, field, "must be a string");
  return false;
}

// "command is 17 bytes, the field holds 15" and its variants.
std::string TooLong(std::string_view what, size_t have, size_t room, bool gb) {
  // The GB2312 note explains a count that differs from the characters typed: a Chinese character
  // takes two bytes.
  return std::string(what) + " is " + std::to_string(have) + " bytes" + (gb ? " in GB2312" : "") +
         ", the field holds " + std::to_string(room);
}

}  // namespace

// Formats and stores one problem.
void Diagnostics::Error(const toml::node* at, std::string_view where, std::string_view field,
                        std::string_view what) {
  errors->push_back(Prefix(file, at, where, field) + std::string(what));
}

// Unknown keys are most likely misspelt field names, so each is reported.
void CheckKeys(const toml::table& t, std::initializer_list<std::string_view> allowed,
               Diagnostics& d, std::string_view where) {
  for (auto&& [k, v] : t) {
    // The match is exact, so a caller that accepts key_hex and key_raw has to list them beside
    // key.
    if (std::find(allowed.begin(), allowed.end(), k.str()) != allowed.end()) continue;
    // Nothing is returned: a caller learns of unknown keys only through d.
    d.Error(&v, where, k.str(), "unknown key");
  }
}

// Content from one of the three spellings.
bool ReadContent(const toml::table& t, std::string_view key, bool command, Diagnostics& d,
                 std::string_view where, Content& out) {
  out = Content{};
  // Checked before the loop, which returns at the first spelling it finds and would silently
  // ignore the others.
  if (CountSpellings(t, key) > 1) {
    d.Error(&t, where, key,
            "give only one of " + std::string(key) + ", " + std::string(key) + "_hex and " +
                std::string(key) + "_raw");
    return false;
  }
  std::string k(key), text, error;
  for (const std::string& name : {k, k + "_hex", k + "_raw"}) {
    const toml::node* n = t.get(name);
    if (!n) continue;
    // Set before the value is checked, so a malformed field still counts as given. node points
    // into t, so out must not be used after the table is gone.
    out.given = true;
    out.node = n;
    if (!StringAt(n, d, where, name, text)) return false;
    bool ok;
    // Both suffixed spellings are hex; raw only tells LayField that the bytes already include any
    // length byte or terminator.
    if (name != k) {
      out.raw = name == k + "_raw";
      ok = ParseHex(text, out.bytes, error);
    } else if (command) {
      ok = Unescape(text, out.bytes, error);
    } else {
      std::string gb;
      ok = ToGb(text, gb, error);
      out.bytes.assign(gb.begin(), gb.end());
      // A NUL would end the stored text early. Bytes from key_hex do not pass here; LayField
      // refuses a NUL in those.
      if (ok && gb.find('\0') != std::string::npos) {
        ok = false;
        error = "text holds a NUL character";
      }
    }
    if (!ok) d.Error(n, where, name, error);
    return ok;
  }
  // An absent field is not an error: out stays empty with given false, and LayField turns that
  // into zeros when size is at least 1.
  return true;
}

// [text][NUL][zeros], [L][bytes][zeros] or the raw bytes and zeros.
bool LayField(const Content& c, Form form, size_t size, Diagnostics& d, std::string_view where,
              std::string_view field, Bytes& out) {
  // The zeros supply both the padding and the text's closing NUL, and out keeps its full size when
  // a check below fails.
  out.assign(size, 0);
  size_t n = c.bytes.size();
  if (c.raw) {
    if (n > size) {
      d.Error(c.node, where, field, TooLong("raw field", n, size, false));
      return false;
    }
    std::copy(c.bytes.begin(), c.bytes.end(), out.begin());
    return true;
  }
  if (form == Form::Text) {
    if (std::find(c.bytes.begin(), c.bytes.end(), 0) != c.bytes.end()) {
      d.Error(c.node, where, field, "text form cannot hold a NUL byte");
      return false;
    }
    // One byte is kept for the NUL: a field of 16 takes 15 bytes of text, and 16 bytes give 17 >
    // 16 and are refused.
    if (n + 1 > size) {
      d.Error(c.node, where, field, TooLong("text", n, size == 0 ? 0 : size - 1, true));
      return false;
    }
    std::copy(c.bytes.begin(), c.bytes.end(), out.begin());
    return true;
  }
  // The length byte takes one place and cannot count past 255: size 16 leaves room for 15, size
  // 300 for 255.
  size_t room = std::min<size_t>(size == 0 ? 0 : size - 1, 255);
  // Size 0 needs its own test: empty content passes n > room, yet there is no byte to hold the
  // length.
  if (n > room || size == 0) {
    d.Error(c.node, where, field, TooLong("command", n, room, false));
    return false;
  }
  out[0] = static_cast<uint8_t>(n);
  std::copy(c.bytes.begin(), c.bytes.end(), out.begin() + 1);
  return true;
}

// A text field: read, convert, lay out.
bool TextField(const toml::table& t, std::string_view key, size_t size, Diagnostics& d,
               std::string_view where, Bytes& out) {
  Content c;
  // Sized here as well, because a failed ReadContent returns before LayField can do it.
  out.assign(size, 0);
  if (!ReadContent(t, key, false, d, where, c)) return false;
  return LayField(c, Form::Text, size, d, where, key, out);
}

// Integer in range.
bool ReadInt(const toml::table& t, std::string_view key, int64_t lo, int64_t hi, int64_t fallback,
             Diagnostics& d, std::string_view where, int64_t& out) {
  // The fallback is not checked against lo and hi, and it also stays in out when the value is
  // refused.
  out = fallback;
  const toml::node* n = t.get(key);
  if (!n) return true;
  // The type is tested first because value<int64_t>() alone would also convert a float such as
  // 2.0.
  auto v = n->is_integer() ? n->value<int64_t>() : std::nullopt;
  if (!v || *v < lo || *v > hi) {
    d.Error(n, where, key,
            "must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    return false;
  }
  out = *v;
  return true;
}

// Boolean flag.
bool ReadBool(const toml::table& t, std::string_view key, Diagnostics& d, std::string_view where,
              bool& out) {
  out = false;
  const toml::node* n = t.get(key);
  if (!n) return true;
  // Tested by type so that an integer such as 1 is refused, not converted; it also guarantees that
  // the dereference below has a value.
  if (!n->is_boolean()) {
    d.Error(n, where, key, "must be true or false");
    return false;
  }
  out = *n->value<bool>();
  return true;
}

// String value.
bool ReadString(const toml::table& t, std::string_view key, Diagnostics& d, std::string_view where,
                std::string& out) {
  // Unlike ReadInt and ReadBool, this leaves out untouched when the key is absent, so a default
  // set by the caller survives.
  const toml::node* n = t.get(key);
  if (!n) return false;
  return StringAt(n, d, where, key, out);
}

// Little-endian u16.
void PutU16(Bytes& b, size_t at, uint16_t v) {
  // The bytes at and at + 1 must already exist, as nothing is resized: 0x0144 is stored as 44 01.
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Little-endian u32.
void PutU32(Bytes& b, size_t at, uint32_t v) {
  // Needs four existing bytes from at on; 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

}  // namespace qb::source
