// Conversion between UTF-8 (how our sources and the user's terminal spell
// texts) and GB2312 (how the programs and model files hold them).
#pragma once

#include <string>
#include <string_view>

namespace qb {

// Converts UTF-8 to GB2312; false (and *bad set to the byte offset of the
// first character that has no GB2312 form, when given) on failure.
[[nodiscard]] bool Utf8ToGb2312(std::string_view utf8, std::string& out, size_t* bad = nullptr);
// Converts GB2312 to UTF-8; bytes that are not GB2312 are kept as they are when ASCII, else '?'.
std::string Gb2312ToUtf8(std::string_view gb);
// The GB2312 bytes of a UTF-8 literal, converted once and kept for the run
// (for the program's own fixed texts, which must be convertible), kept by
// content: the same text always gives the same pointer.
const char* Gb(const char* utf8Literal);

}  // namespace qb
