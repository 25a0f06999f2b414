// How byte strings are spelt in a model source: escaped command text, hex
// bytes, TOML string quoting, and UTF-8 <-> GB2312 for the texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb::source {

using Bytes = std::vector<uint8_t>;

// Turns command text with escapes (\e \xHH \\ \n \r \t \f \0) into bytes; other
// non-ASCII characters become their GB2312 bytes. False with *error set on failure.
bool Unescape(std::string_view text, Bytes& out, std::string& error);
// Spells bytes as command text for a TOML literal string: printable ASCII as it
// is (but \ and '), everything else as an escape.
std::string Escape(const Bytes& bytes);
// True when bytes read better as escaped text than as hex.
bool LooksLikeText(const Bytes& bytes);

// Reads hex digit pairs; blanks and line breaks between pairs are ignored.
bool ParseHex(std::string_view text, Bytes& out, std::string& error);
// Upper-case hex pairs separated by blanks, broken into lines of 32 bytes
// when longer (as a TOML multi-line literal string) or on one line ("...").
std::string HexLiteral(const Bytes& bytes);

// UTF-8 text as a TOML basic string, quotes included.
std::string Quote(std::string_view utf8);
// UTF-8 text to GB2312; false with *error naming the first unconvertible character.
bool ToGb(std::string_view utf8, std::string& out, std::string& error);
// GB2312 bytes to UTF-8 when they convert back to exactly the same bytes.
bool FromGb(std::string_view gb, std::string& utf8);

}  // namespace qb::source
