// How a stretch of consecutive high bytes is shown, decided again as it grows.
#include "platform/textmode/gb_stretch.h"

#include <algorithm>
#include <utility>

#include "platform/textmode/cell_pairing.h"

namespace qb {

// Appends a byte to the stretch and re-decides how the stretch's cells are
// shown: a byte that lengthens a box run is a box line too; otherwise the
// bytes after the settled ones are classified again.
void GbStretch::Add(TextScreen& screen, uint8_t b, int x, int y) {
  if (length_ == kMaxStretch) {
    // Keep the later half; cut where a character starts so pairs stay aligned.
    size_t keep = kMaxStretch / 2;
    while (keep > 0 && screen.At(x_[kMaxStretch - keep], y_[kMaxStretch - keep]).show == kShowTrail)
      --keep;
    while (length_ > keep) DropFront();
  }
  size_t n = length_;
  bytes_[n] = b;
  x_[n] = static_cast<int16_t>(x);
  y_[n] = static_cast<int16_t>(y);
  adjacent_[n] = 0;
  if (n > 0) adjacent_[n - 1] = y_[n] == y_[n - 1] && x_[n] == x_[n - 1] + 1;
  ++length_;
  bool afresh = cut_;
  cut_ = false;
  if (!afresh && ContinuesText(screen, b)) return;
  if (!afresh && ExtendsBoxRun(screen)) {
    screen.At(x, y).show = kShowBox;
    return;
  }
  ClassifyUnsettled(screen);
}

// The common case of Chinese text, decided without classifying: a byte that
// is no box byte after settled bytes (a lead waits for its partner, shown
// single meanwhile; any other byte is settled at once), or after one waiting
// lead (the two are a pair: a settled byte is never a box byte, so the lead
// alone cannot be a box run, even when it is a box byte). True when done.
bool GbStretch::ContinuesText(TextScreen& screen, uint8_t b) {
  size_t n = length_ - 1;  // the new byte's index
  if (IsBoxByte(b)) return false;
  if (settled_ == n) {
    if (!IsGbLead(b)) settled_ = length_;
    return true;
  }
  if (settled_ + 1 != n || !IsGbLead(bytes_[n - 1])) return false;
  bool together = adjacent_[n - 1] != 0;
  screen.CellAt(x_[n - 1], y_[n - 1]).show = together ? kShowLead : kShowBlank;
  screen.CellAt(x_[n], y_[n]).show = together ? kShowTrail : kShowBlank;
  settled_ = length_;
  return true;
}

void GbStretch::AddPair(uint8_t lead, uint8_t trail, int x, int y) {
  size_t n = length_;
  bytes_[n] = lead;
  bytes_[n + 1] = trail;
  x_[n] = static_cast<int16_t>(x);
  x_[n + 1] = static_cast<int16_t>(x + 1);
  y_[n] = y_[n + 1] = static_cast<int16_t>(y);
  if (n > 0) adjacent_[n - 1] = y_[n - 1] == y && x_[n - 1] + 1 == x;
  adjacent_[n] = 1;
  adjacent_[n + 1] = 0;
  length_ = settled_ = n + 2;
}

// The stretch's cells move up a row; those scrolled off leave it.
void GbStretch::ScrolledUp() {
  for (size_t i = 0; i < length_; ++i) --y_[i];
  while (length_ > 0 && y_[0] < 0) DropFront();
}

// True when the newest byte is a box byte right after a box run: a run that
// holds kBoxRunMin identical bytes still does when it grows, so the bytes
// before keep how they are shown.
bool GbStretch::ExtendsBoxRun(const TextScreen& screen) const {
  size_t n = length_;
  if (n < 2 || !IsBoxByte(bytes_[n - 1]) || !IsBoxByte(bytes_[n - 2])) return false;
  return screen.At(x_[n - 2], y_[n - 2]).show == kShowBox;
}

// Classifies the bytes after the settled ones (cells whose showing changes
// are rewritten), then settles every byte up to the last point where the
// left-to-right pairing is decided for good: after a pair, or after a byte
// that is no lead, where that byte is no box byte (a box run could still grow
// back over it).
void GbStretch::ClassifyUnsettled(TextScreen& screen) {
  size_t from = settled_, n = length_ - from;
  uint8_t show[kMaxStretch];
  ClassifyStretch(bytes_ + from, adjacent_ + from, n, show);
  for (size_t i = 0; i < n; ++i) {
    int x = x_[from + i], y = y_[from + i];
    if (std::as_const(screen).At(x, y).show != show[i]) screen.At(x, y).show = show[i];
  }
  for (size_t i = 0; i < n;) {
    bool pair = show[i] == kShowLead || show[i] == kShowBlank;  // a split pair is two blanks
    i += pair ? 2 : 1;
    uint8_t last = bytes_[from + i - 1];
    if (!IsBoxByte(last) && (pair || !IsGbLead(last))) settled_ = from + i;
  }
}

// Removes the first byte of the stretch (its cell keeps how it is shown); the
// bytes kept are then decided afresh, as a stretch of their own.
void GbStretch::DropFront() {
  std::copy(bytes_ + 1, bytes_ + length_, bytes_);
  std::copy(adjacent_ + 1, adjacent_ + length_, adjacent_);
  std::copy(x_ + 1, x_ + length_, x_);
  std::copy(y_ + 1, y_ + length_, y_);
  --length_;
  settled_ = 0;
  cut_ = true;
}

}  // namespace qb
