// Formatting terminfo's parameterised strings.
#include "platform/host/term_param.h"

#include <term.h>

#include <cctype>
#include <cstring>

namespace qb {

namespace {

// Writes a non-negative number in decimal; returns the digits written.
int Decimal(char* out, int value) {
  char digits[12];
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// True when the string takes a string parameter (%s, %l, with printf flags,
// width or precision between: %:-5s, %.3s): given numbers, tparm would read
// them as addresses. Such a capability is not used.
bool TakesStrings(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    size_t j = i + 1;
    if (j < s.size() && s[j] == '%') {  // a literal %
      i = j;
      continue;
    }
    if (j < s.size() && s[j] == ':') ++j;
    while (j < s.size() && s[j] != 0 && std::strchr("-+# ", s[j]) != nullptr) ++j;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
    if (j < s.size() && (s[j] == 's' || s[j] == 'l')) return true;
    i = j - 1;
  }
  return false;
}

}  // namespace

std::string WithoutPadding(const std::string& capability) {
  std::string out;
  out.reserve(capability.size());
  for (size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      size_t end = capability.find('>', i + 2);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

// Splits the string into literal text and %p1%d / %p2%d parameters; a form
// it does not know leaves it to tiparm.
TermParam::TermParam(std::string capability) : capability_(std::move(capability)) {
  if (TakesStrings(capability_)) capability_.clear();
  std::string text;
  simple_ = true;
  for (size_t i = 0; i < capability_.size() && simple_; ++i) {
    char c = capability_[i];
    if (c != '%') {
      text += c;
      continue;
    }
    if (capability_.compare(i, 2, "%i") == 0) {
      increment_ = true;
      i += 1;
    } else if (capability_.compare(i, 2, "%%") == 0) {
      text += '%';
      i += 1;
    } else if (capability_.compare(i, 5, "%p1%d") == 0 || capability_.compare(i, 5, "%p2%d") == 0) {
      pieces_.push_back({text, capability_[i + 2] - '0'});
      text.clear();
      i += 4;
    } else {
      simple_ = false;
    }
  }
  pieces_.push_back({text, 0});
  if (!simple_) pieces_.clear();
  if (simple_) {
    // Padding is literal text to the splitter: strip it from every piece.
    for (Piece& p : pieces_) p.text = WithoutPadding(p.text);
  }
}

int TermParam::Format(char* buf, int p1, int p2) const {
  if (!Present()) return 0;
  if (!simple_) {
    // Every parameter the string may name is passed: tparm reads as many as it finds.
    const char* s = tiparm(capability_.c_str(), p1, p2, 0, 0, 0, 0, 0, 0, 0);
    if (s == nullptr) return 0;
    std::string bytes = WithoutPadding(s);
    int n = static_cast<int>(std::min(bytes.size(), static_cast<size_t>(kMaxBytes)));
    std::memcpy(buf, bytes.data(), static_cast<size_t>(n));
    return n;
  }
  int n = 0;
  for (const Piece& p : pieces_) {
    if (n + static_cast<int>(p.text.size()) + 11 > kMaxBytes) break;
    std::memcpy(buf + n, p.text.data(), p.text.size());
    n += static_cast<int>(p.text.size());
    if (p.param != 0) n += Decimal(buf + n, (p.param == 1 ? p1 : p2) + (increment_ ? 1 : 0));
  }
  return n;
}

void TermParam::Append(std::string& out, int p1, int p2) const {
  char buf[kMaxBytes];
  out.append(buf, static_cast<size_t>(Format(buf, p1, p2)));
}

}  // namespace qb
