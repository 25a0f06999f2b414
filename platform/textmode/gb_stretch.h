// The stretch of consecutive high bytes being written to the console, and
// how each of its cells is shown: GB2312 characters, box lines or single
// glyphs. The console driver stand-in feeds it the bytes it draws and tells
// it when the bytes stop being consecutive or the screen scrolls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/textmode/cell_pairing.h"
#include "platform/textmode/text_screen.h"

namespace qb {

class GbStretch {
 public:
  // Appends a byte 0xA1..0xFE just drawn at (x, y) and re-decides how the
  // stretch's cells on the screen are shown.
  void Add(TextScreen& screen, uint8_t b, int x, int y);
  // True when a GB2312 character written next, lead and trail, is decided by
  // itself as one character: every byte before it is settled (so none of them
  // is a box byte a run could grow from; after a cut none is, unless none is
  // left) and its trail is no box byte.
  bool TakesPair(uint8_t lead, uint8_t trail) const {
    return settled_ == length_ && length_ + 2 <= kMaxStretch && IsGbLead(lead) &&
           IsGbTrail(trail) && !IsBoxByte(trail);
  }
  // Appends such a character, drawn at (x, y) and (x + 1, y) and shown as one,
  // as Add would byte by byte.
  void AddPair(uint8_t lead, uint8_t trail, int x, int y);
  // The screen scrolled one row up: the stretch's cells moved with it.
  void ScrolledUp();
  // Later bytes are no longer consecutive with the stretch: it is forgotten.
  void End() {
    length_ = 0;
    settled_ = 0;
    cut_ = false;
  }

 private:
  static constexpr size_t kMaxStretch = 512;

  bool ContinuesText(TextScreen& screen, uint8_t b);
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
