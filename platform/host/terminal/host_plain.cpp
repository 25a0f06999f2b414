// GB2312 to the locale's encoding for the plain shell screen.
#include "platform/host/terminal/host_plain.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>

#include "platform/textmode/gb2312_table.h"
#include "platform/textmode/utf8.h"

namespace qb {

// The names glibc gives the GB family of codesets (EUC-CN is GB2312's other name).
bool IsGbEncoding(const std::string& codeset) {
  return codeset == "GB18030" || codeset == "GBK" || codeset == "GB2312" || codeset == "EUC-CN";
}

// UTF-8 and the GB family can show Chinese; any other codeset falls back to UTF-8.
std::string ChineseCapableEncoding() {
  const char* codeset = nl_langinfo(CODESET);
  std::string name = codeset ? codeset : "";
  if (name == "UTF-8" || IsGbEncoding(name)) return name;
  return "UTF-8";
}

PlainOutput::PlainOutput(int fd) : fd_(fd), gbBytes_(IsGbEncoding(ChineseCapableEncoding())) {}

// One GB2312 character in the output encoding, or "?" when it is unassigned.
void PlainOutput::AppendPair(std::string& text, uint8_t lead, uint8_t trail) const {
  char32_t code = Gb2312ToUnicode(lead, trail);
  if (code == 0) {
    text += '?';
  } else if (gbBytes_) {
    text += static_cast<char>(lead);
    text += static_cast<char>(trail);
  } else {
    AppendUtf8(text, code);
  }
}

// ASCII passes through; pairs of high bytes are converted; a stray high byte is "?".
void PlainOutput::Write(const uint8_t* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (pending_) {
      pending_ = false;
      if (b >= 0xA1 && b <= 0xFE) {
        AppendPair(text, lead_, b);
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
