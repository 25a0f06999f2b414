// UTF-8 encoding and strict decoding of single characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb {

// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t code);
// Decodes the character at text[at]; its length in *length, or 0 when the
// bytes there are not well-formed UTF-8 (overlong, surrogate, cut short).
char32_t DecodeUtf8(std::string_view text, size_t at, size_t* length);

}  // namespace qb
