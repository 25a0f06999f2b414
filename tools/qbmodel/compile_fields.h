// Reading single fields of a model source (texts, commands, numbers) and laying
// them out as the bytes of their fixed-size file fields.
#pragma once

#ifndef TOML_EXCEPTIONS
#define TOML_EXCEPTIONS 0
#endif
// The TOML parser checks some of its own steps with assertions that malformed
// sources can break (a stray '}' in an array, "[[[1]]]"): they abort a debug
// build and become optimiser assumptions in a release one. With both turned
// off, such a source gets the parser's ordinary error message instead.
#pragma push_macro("NDEBUG")
#undef NDEBUG
#undef TOML_ASSERT
#define TOML_ASSERT(expr) static_cast<void>(0)
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qbmodel/source_text.h"

namespace qb::source {

// Where messages go: the source's name and the list of problems.
struct Diagnostics {
  std::string file;
  std::vector<std::string>* errors;
  // Appends "file:line: where field: what".
  void Error(const toml::node* at, std::string_view where, std::string_view field,
             std::string_view what);
  bool Failed() const { return !errors->empty(); }
};

// How a field's content is stored.
enum class Form { Text, Counted };

// The content of one field as the source gives it: F (text or escaped command),
// F_hex (content bytes) or F_raw (the whole field's bytes).
struct Content {
  Bytes bytes;
  bool given = false;
  bool raw = false;
  const toml::node* node = nullptr;
};

// Reports every key of t that is not in allowed.
void CheckKeys(const toml::table& t, std::initializer_list<std::string_view> allowed,
               Diagnostics& d, std::string_view where);
// Reads key, key_hex or key_raw; command selects escaped-text spelling for key.
bool ReadContent(const toml::table& t, std::string_view key, bool command, Diagnostics& d,
                 std::string_view where, Content& out);
// Lays content out as a field of size bytes in the given form.
bool LayField(const Content& c, Form form, size_t size, Diagnostics& d, std::string_view where,
              std::string_view field, Bytes& out);
// Reads and lays out a text field in one step (empty when absent).
bool TextField(const toml::table& t, std::string_view key, size_t size, Diagnostics& d,
               std::string_view where, Bytes& out);
// Reads an integer in [lo, hi]; fallback when absent.
bool ReadInt(const toml::table& t, std::string_view key, int64_t lo, int64_t hi, int64_t fallback,
             Diagnostics& d, std::string_view where, int64_t& out);
// Reads a boolean; false when absent.
bool ReadBool(const toml::table& t, std::string_view key, Diagnostics& d, std::string_view where,
              bool& out);
// Reads a string; false (and no message) when absent, a message when not a string.
bool ReadString(const toml::table& t, std::string_view key, Diagnostics& d, std::string_view where,
                std::string& out);

// Little-endian stores into a byte vector.
void PutU16(Bytes& b, size_t at, uint16_t v);
void PutU32(Bytes& b, size_t at, uint32_t v);

}  // namespace qb::source
