// The four foreground colours the screens use; every coloured run ends in white.
#pragma once

namespace qb {

inline constexpr const char* kRed = "\x1b[31m";
inline constexpr const char* kYellow = "\x1b[33m";
inline constexpr const char* kCyan = "\x1b[36m";
inline constexpr const char* kWhite = "\x1b[37m";

}  // namespace qb
