// A check of a source's characters made before the TOML reader sees them:
// the reader must only ever meet valid UTF-8, with non-ASCII characters
// inside strings and comments alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::source {

// Where a source's characters break the rule, and how.
struct CharacterProblem {
  size_t line = 0;    // 1-based
  size_t column = 0;  // 1-based, counted in characters
  std::string what;
};

// True when the text is valid UTF-8 and every non-ASCII character lies in a
// string (basic, literal, or their multi-line forms) or a comment; otherwise
// false with the first offending character's place in *problem.
bool CheckSourceCharacters(std::string_view text, CharacterProblem* problem);

// The length of a UTF-8 byte order mark at the start of the text (3 or 0).
size_t ByteOrderMarkLength(std::string_view text);

}  // namespace qb::source
