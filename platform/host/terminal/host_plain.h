// Output on the plain shell screen (before and after the full screen): the
// programs' GB2312 bytes in the locale's encoding. GB18030, GBK and GB2312
// locales take the bytes as they are; every other locale gets UTF-8 from the
// built-in GB2312 table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qb {

class PlainOutput {
 public:
  explicit PlainOutput(int fd);
  PlainOutput(const PlainOutput&) = delete;
  PlainOutput& operator=(const PlainOutput&) = delete;

  // Converts and writes bytes; a GB2312 character split between calls is joined.
  void Write(const uint8_t* bytes, size_t count);
  // True when something was written and the last byte was not a line end.
  bool NeedsLineEnd() const { return written_ && last_ != '\n'; }

 private:
  void Emit(const std::string& text);
  void AppendPair(std::string& text, uint8_t lead, uint8_t trail) const;

  int fd_;
  bool gbBytes_ = false;  // the locale's encoding holds GB2312 bytes as they are
  bool pending_ = false;
  uint8_t lead_ = 0;
  bool written_ = false;
  char last_ = 0;
};

// The locale's character encoding if it can hold Chinese, else "UTF-8".
std::string ChineseCapableEncoding();
// True for the encodings that contain GB2312 byte for byte (GB18030, GBK, GB2312).
bool IsGbEncoding(const std::string& codeset);

}  // namespace qb
