// JSON strings and the one-object writer of the --json outputs.
#include "tools/qbmodel/json_out.h"

#include <cstdio>

#include "tools/qbmodel/quoting.h"

namespace qb::tool {

std::string JsonString(std::string_view text) {
  return Quoted(text, kJsonQuotes);
}

void JsonWriter::Lead(std::string_view key) {
  // first_ holds one flag for each open bracket, true until something is written inside it;
  // outside all brackets no comma is needed.
  if (!first_.empty()) {
    if (!first_.back()) out_ += ", ";
    first_.back() = false;
  }
  // An empty key leaves the name out, as array elements and the outermost value require.
  if (!key.empty()) out_ += JsonString(key) + ": ";
}

JsonWriter& JsonWriter::Open(char bracket, std::string_view key) {
  Lead(key);
  out_ += bracket;
  // Pushed after Lead, which must see the enclosing bracket's flag to place the comma.
  first_.push_back(true);
  closer_.push_back(bracket == '{' ? '}' : ']');
  return *this;
}

JsonWriter& JsonWriter::Close() {
  // Needs an open bracket; closer_ and first_ grow and shrink together.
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
