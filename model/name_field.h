// The 16-byte name fields of headers, the Catalogue and the program state:
// NUL-terminated when shorter, a name of 16 bytes fills the field.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace qb {

inline constexpr size_t kNameBytes = 16;

// A name field as text.
inline std::string_view NameOf(const char* field) {
  return std::string_view(field, strnlen(field, kNameBytes));
}

// Stores a name in a field: at most 16 bytes, the rest zero-filled.
inline void SetName(char* field, std::string_view name) {
  size_t n = name.size() < kNameBytes ? name.size() : kNameBytes;
  std::memset(field, 0, kNameBytes);
  std::memcpy(field, name.data(), n);
}

}  // namespace qb
