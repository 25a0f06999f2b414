// What a DOS file name is, independent of any file system: device names, the
// 8.3 form, wildcard patterns, and which of several spellings a name opens.
// Both the Linux file services and the in-memory ones follow these rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qb {

// True when both names are equal ignoring ASCII case.
bool SameIgnoringCase(const std::string& a, const std::string& b);
// True when a DOS name (one path component) names a DOS device: CON, PRN, AUX,
// NUL, CLOCK$, COM1-COM9 or LPT1-LPT9, with or without an extension.
bool IsDosDeviceName(const std::string& component);
// True when a file name fits the DOS 8.3 form (1-8 name characters, an
// optional extension of 1-3, characters DOS allows in names).
bool FitsDos83(const std::string& name);
// True when name matches a DOS wildcard pattern ('*', '?'), ignoring case.
bool DosPatternMatches(const std::string& pattern, const std::string& name);
// The same pattern taken apart once, for matching many names against it.
class DosPattern {
 public:
  explicit DosPattern(std::string_view pattern);
  bool Matches(std::string_view name) const;

 private:
  char fcb_[11];  // its FCB form: blank-padded name and extension, '?' for any
};
// The one of names (any order) that a DOS name opens: the name itself when it
// is there, else the case-insensitive match lowest in byte order; empty when none.
std::string PickRealName(const std::vector<std::string>& names, const std::string& name);

}  // namespace qb
