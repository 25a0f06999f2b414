// JSON for scripts: strings escaped so that any bytes give valid UTF-8 JSON,
// and a small writer of one object per run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb::tool {

// The text as a JSON string: quotes and backslashes escaped, control bytes as
// \u00XX, and each byte that is not part of valid UTF-8 as U+FFFD.
std::string JsonString(std::string_view text);

// Builds one JSON value, members and elements separated as they are added.
class JsonWriter {
 public:
  // Opens an object or an array; as a member when key is given.
  JsonWriter& Open(char bracket, std::string_view key = {});
  // Closes the innermost object or array.
  JsonWriter& Close();
  // A member (or, in an array, an element when key is empty) of each type.
  JsonWriter& Text(std::string_view key, std::string_view value);
  JsonWriter& Number(std::string_view key, uint64_t value);
  JsonWriter& Bool(std::string_view key, bool value);
  JsonWriter& Null(std::string_view key);
  // The JSON built, with a line end.
  std::string Done() const { return out_ + "\n"; }

 private:
  // The separator and key in front of a new member or element.
  void Lead(std::string_view key);

  std::string out_;
  std::vector<bool> first_;  // per open bracket: nothing added yet
  std::vector<char> closer_;
};

}  // namespace qb::tool
