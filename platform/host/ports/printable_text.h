// Texts from files and devices made safe to print on a terminal: control
// bytes and invisible format characters escaped, long values cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb {

// Characters of a value shown in a message before it is cut with "…".
inline constexpr size_t kPrintableChars = 60;

// The text with control bytes, bytes that are not UTF-8 and invisible or
// direction-changing characters written as \xNN or \u{NNNN}, cut after
// maxChars characters with "…".
std::string Printable(std::string_view text, size_t maxChars = kPrintableChars);

// A time limit in words: "3 s", or "500 ms" when it is no whole number of seconds.
std::string DurationText(int ms);

// The first control byte of a text (tab excepted), or -1 when it holds none.
int FirstControlByte(std::string_view text);

}  // namespace qb
