// Fuzz target: terminfo's parameterised strings as the display formats them.
// A terminal entry (~/.terminfo, $TERMINFO) is the user's to write: every
// string is either refused with a reason or formats within its buffer for
// any parameters, and dropping padding never lengthens a string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host/display/term_param.h"

// The first two bytes are the parameters; the rest is the capability.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int p1 = data[0], p2 = data[1];
  std::string capability(reinterpret_cast<const char*>(data + 2), size - 2);
  capability = capability.substr(0, capability.find('\0'));
  qb::TermParam param(capability);
  if (!capability.empty() && param.Present() != qb::TermParamProblem(capability).empty())
    std::abort();
  for (int scale : {1, -1, 1 << 23}) {
    char buf[qb::TermParam::kMaxBytes];
    int n = param.Format(buf, p1 * scale, p2 * scale);
    if (n < 0 || n > qb::TermParam::kMaxBytes) std::abort();
    if (!param.Present() && n != 0) std::abort();
  }
  if (qb::WithoutPadding(capability).size() > capability.size()) std::abort();
  return 0;
}
