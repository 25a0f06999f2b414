// GB2312 to the locale's encoding for the plain shell screen.
#include "platform/host/host_plain.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>

namespace qb {

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// Converts one input with a descriptor; false when any byte does not convert.
bool Run(iconv_t cd, const char* in, size_t length, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[32];
  char* src = const_cast<char*>(in);
  char* dst = buffer;
  size_t inLeft = length, outLeft = sizeof buffer;
  if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) return false;
  out.assign(buffer, dst - buffer);
  return true;
}

}  // namespace

// Tries "中" (0xD6 0xD0) in the locale's encoding.
std::string ChineseCapableEncoding() {
  const char* codeset = nl_langinfo(CODESET);
  std::string name = codeset && *codeset ? codeset : "UTF-8";
  iconv_t cd = iconv_open(name.c_str(), "GB2312");
  if (cd == kNoConversion) return "UTF-8";
  std::string out;
  bool ok = Run(cd, "\xD6\xD0", 2, out) && !out.empty();
  iconv_close(cd);
  return ok ? name : "UTF-8";
}

PlainOutput::PlainOutput(int fd) : fd_(fd), encoding_(ChineseCapableEncoding()) {
  cd_ = iconv_open(encoding_.c_str(), "GB2312");
}

PlainOutput::~PlainOutput() {
  if (cd_ != kNoConversion) iconv_close(cd_);
}

// One GB2312 character in the output encoding, or "?" when it has none.
std::string PlainOutput::ConvertPair(uint8_t lead, uint8_t trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  std::string out;
  if (cd_ != kNoConversion && Run(cd_, in, 2, out)) return out;
  return "?";
}

// ASCII passes through; pairs of high bytes are converted; a stray high byte is "?".
void PlainOutput::Write(const uint8_t* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (pending_) {
      pending_ = false;
      if (b >= 0xA1 && b <= 0xFE) {
        text += ConvertPair(lead_, b);
        continue;
      }
      text += '?';
    }
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xF7) {
      pending_ = true;
      lead_ = b;
    } else {
      text += '?';
    }
  }
  Emit(text);
}

// Writes everything, retrying after interruptions; a closed output is dropped.
void PlainOutput::Emit(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
  if (!text.empty()) {
    written_ = true;
    last_ = text.back();
  }
}

}  // namespace qb
