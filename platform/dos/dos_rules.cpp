// DOS name rules: device names, the 8.3 form, wildcard patterns and the choice
// among spellings of a name that differ only in case.
#include "platform/dos/dos_rules.h"

#include <cstring>

namespace qb {
namespace {

// ASCII upper case; other bytes unchanged.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The 11-character FCB form of a name or pattern: 8 name and 3 extension
// characters, blank-padded, with '*' turned into '?' up to the end of its part.
std::string FcbForm(const std::string& s) {
  std::string out(11, ' ');
  size_t dot = s.find('.');
  std::string base = s.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  auto fill = [&out](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = Upper(part[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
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

bool IsDosDeviceName(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  for (char& c : base) c = Upper(c);
  static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* name : kFixed)
    if (base == name) return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0))
    return base[3] >= '1' && base[3] <= '9';
  return false;
}

bool FitsDos83(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!DosNameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

bool DosPatternMatches(const std::string& pattern, const std::string& name) {
  std::string p = FcbForm(pattern);
  std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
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
