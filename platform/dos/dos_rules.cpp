// DOS name rules: device names, the 8.3 form, wildcard patterns and the choice
// among spellings of a name that differ only in case.
#include "platform/dos/dos_rules.h"

#include <algorithm>
#include <cstring>

namespace qb {
namespace {

// ASCII upper case; other bytes unchanged.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The 11-character FCB form of a name or pattern: 8 name and 3 extension
// characters, blank-padded, with '*' turned into '?' up to the end of its part.
void FcbForm(std::string_view s, char out[11]) {
  std::fill(out, out + 11, ' ');
  size_t dot = s.find('.');
  std::string_view base = s.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  auto fill = [out](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(out + at + i, out + at + width, '?');
        return;
      }
      out[at + i] = Upper(part[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
}

// True for a byte DOS allows in a file name.
bool DosNameChar(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

}  // namespace

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Every name of a directory listing is asked both questions: they look at
// the name where it stands, without copies.
bool IsDosDeviceName(const std::string& component) {
  std::string_view base = std::string_view(component).substr(0, component.find('.'));
  if (base.size() < 3 || base.size() > 6) return false;
  char upper[6];
  for (size_t i = 0; i < base.size(); ++i) upper[i] = Upper(base[i]);
  std::string_view name(upper, base.size());
  static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* fixed : kFixed)
    if (name == fixed) return true;
  if (name.size() == 4 && (name.substr(0, 3) == "COM" || name.substr(0, 3) == "LPT"))
    return name[3] >= '1' && name[3] <= '9';
  return false;
}

bool FitsDos83(const std::string& name) {
  size_t dot = name.find('.');
  size_t baseLength = dot == std::string::npos ? name.size() : dot;
  size_t extLength = dot == std::string::npos ? 0 : name.size() - dot - 1;
  if (baseLength == 0 || baseLength > 8 || extLength > 3) return false;
  if (dot != std::string::npos && extLength == 0) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (i != dot && !DosNameChar(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

DosPattern::DosPattern(std::string_view pattern) {
  FcbForm(pattern, fcb_);
}

bool DosPattern::Matches(std::string_view name) const {
  char n[11];
  FcbForm(name, n);
  for (size_t i = 0; i < 11; ++i)
    if (fcb_[i] != '?' && fcb_[i] != n[i]) return false;
  return true;
}

bool DosPatternMatches(const std::string& pattern, const std::string& name) {
  return DosPattern(pattern).Matches(name);
}

std::string PickRealName(const std::vector<std::string>& names, const std::string& name) {
  const std::string* best = nullptr;
  for (const std::string& entry : names) {
    if (entry == name) return entry;
    if (SameIgnoringCase(entry, name) && (best == nullptr || entry < *best)) best = &entry;
  }
  return best ? *best : std::string();
}

}  // namespace qb
