// Texts written between double quotes for the outputs that scripts and users
// read (TOML profiles, JSON, names in listings), and the UTF-8 rule they share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::tool {

// The length of the valid UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t i);

// How a quoted text writes what may not stand in it as it is.
struct QuoteRule {
  const char* controlEscape;  // printf form of a control byte, "\\u%04X" or "\\x%02X"
  bool replaceInvalid;        // a byte that is no UTF-8 becomes U+FFFD
};

// TOML basic strings and JSON strings.
inline constexpr QuoteRule kUnicodeQuotes = {"\\u%04X", false};
inline constexpr QuoteRule kJsonQuotes = {"\\u%04X", true};
// Names in the listings meant for people: control bytes as \xNN.
inline constexpr QuoteRule kListingQuotes = {"\\x%02X", false};

// The text between double quotes, with quotes and backslashes escaped and
// control bytes (and, where the rule says so, invalid UTF-8) written safely.
std::string Quoted(std::string_view text, const QuoteRule& rule);

}  // namespace qb::tool
