// The stretch of consecutive high bytes being written to the console, and
// how each of its cells is shown: GB2312 characters, box lines or single
// glyphs. The console driver stand-in feeds it the bytes it draws and tells
// it when the bytes stop being consecutive or the screen scrolls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/textmode/text_screen.h"

namespace qb {

class GbStretch {
 public:
  // Appends a byte 0xA1..0xFE just drawn at (x, y) and re-decides how the
  // stretch's cells on the screen are shown.
  void Add(TextScreen& screen, uint8_t b, int x, int y);
  // The screen scrolled one row up: the stretch's cells moved with it.
  void ScrolledUp();
  // Later bytes are no longer consecutive with the stretch.
  void End();

 private:
  static constexpr size_t kMaxStretch = 512;

  bool ExtendsBoxRun(const TextScreen& screen) const;
  void ClassifyUnsettled(TextScreen& screen);
  void DropFront();

  // The bytes with their cells; adjacent_[i] is nonzero when byte i + 1
  // stands right after byte i.
  uint8_t bytes_[kMaxStretch] = {};
  uint8_t adjacent_[kMaxStretch] = {};
  int16_t x_[kMaxStretch] = {};
  int16_t y_[kMaxStretch] = {};
  size_t length_ = 0;
  // How the first settled_ bytes are shown no longer depends on later bytes,
  // so a new byte re-decides only the bytes after them.
  size_t settled_ = 0;
  // The stretch lost its first bytes (cut, or scrolled off): the next byte
  // re-decides all of it.
  bool cut_ = false;
};

}  // namespace qb
