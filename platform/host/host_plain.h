// Output on the plain shell screen (before and after the full screen): the
// programs' GB2312 bytes converted to the locale's encoding, or to UTF-8
// where the locale's encoding cannot hold Chinese.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qb {

class PlainOutput {
 public:
  explicit PlainOutput(int fd);
  ~PlainOutput();
  PlainOutput(const PlainOutput&) = delete;
  PlainOutput& operator=(const PlainOutput&) = delete;

  // Converts and writes bytes; a GB2312 character split between calls is joined.
  void Write(const uint8_t* bytes, size_t count);
  // The encoding written (the locale's, or "UTF-8").
  const std::string& Encoding() const { return encoding_; }
  // True when something was written and the last byte was not a line end.
  bool NeedsLineEnd() const { return written_ && last_ != '\n'; }

 private:
  void Emit(const std::string& text);
  std::string ConvertPair(uint8_t lead, uint8_t trail);

  int fd_;
  iconv_t cd_;
  std::string encoding_;
  bool pending_ = false;
  uint8_t lead_ = 0;
  bool written_ = false;
  char last_ = 0;
};

// The locale's character encoding if it can hold Chinese, else "UTF-8".
std::string ChineseCapableEncoding();

}  // namespace qb
