// The 80 x 25 text-mode cell grid, its cursor and its dirty spans.
#include "platform/textmode/text_screen.h"

#include <algorithm>

namespace qb {

namespace {

// Clamps a 0-based coordinate into [0, limit).
int ClampTo(int v, int limit) {
  return std::clamp(v, 0, limit - 1);
}

}  // namespace

// A blank screen in light grey on black, cursor at the top left.
TextScreen::TextScreen() = default;

// Cell at 0-based column x and row y (clamped into the screen).
const TextCell& TextScreen::At(int x, int y) const {
  return cells_[ClampTo(y, kScreenRows)][ClampTo(x, kScreenColumns)];
}

// Writable cell at 0-based column x and row y (clamped into the screen);
// whoever may write a cell makes it dirty.
TextCell& TextScreen::At(int x, int y) {
  x = ClampTo(x, kScreenColumns);
  y = ClampTo(y, kScreenRows);
  MarkDirty(x, y);
  return cells_[y][x];
}

// Widens row y's dirty span to take in column x.
void TextScreen::MarkDirty(int x, int y) {
  Span& s = dirty_[y];
  if (s.first > s.last) {
    s.first = s.last = static_cast<int8_t>(x);
  } else if (x < s.first) {
    s.first = static_cast<int8_t>(x);
  } else if (x > s.last) {
    s.last = static_cast<int8_t>(x);
  }
}

// Every row dirty from end to end.
void TextScreen::MarkAllDirty() {
  for (Span& s : dirty_) s = Span{};
}

void TextScreen::ClearDirty() {
  for (Span& s : dirty_) s = Span{kScreenColumns, -1};
}

// The 80 character bytes of a 1-based row.
std::string TextScreen::RowBytes(int row) const {
  std::string out(kScreenColumns, ' ');
  for (int x = 0; x < kScreenColumns; ++x) out[x] = static_cast<char>(At(x, row - 1).ch);
  return out;
}

// Every cell becomes a blank with the given attribute.
void TextScreen::Clear(uint8_t attribute) {
  for (auto& row : cells_)
    for (auto& cell : row) cell = TextCell{' ', attribute, kShowSingle};
  MarkAllDirty();
  ++generation;
}

// Moves rows 2..25 up by one and blanks the bottom row in the current attribute.
void TextScreen::ScrollUp() {
  for (int y = 0; y + 1 < kScreenRows; ++y)
    std::copy(std::begin(cells_[y + 1]), std::end(cells_[y + 1]), std::begin(cells_[y]));
  for (auto& cell : cells_[kScreenRows - 1]) cell = TextCell{' ', attr, kShowSingle};
  MarkAllDirty();
  ++generation;
}

}  // namespace qb
