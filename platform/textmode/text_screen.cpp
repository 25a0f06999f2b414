// The 80 x 25 text-mode cell grid, its cursor and its dirty spans.
#include "platform/textmode/text_screen.h"

#include <algorithm>
#include <cstring>

namespace qb {

// A blank screen in light grey on black, cursor at the top left.
TextScreen::TextScreen() = default;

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

// Only the cells from the first that differs to the last that differs are
// written. The row is compared with a row of the fill cell kept for the
// purpose, eight cells at a time: a row that is blank already (the usual
// second help row) costs a few comparisons.
void TextScreen::FillToRowEnd(int from, int y, const TextCell& cell) {
  static_assert(sizeof(TextCell) == 3, "cells are compared as bytes");
  if (!(fillRow_[0] == cell)) std::fill(std::begin(fillRow_), std::end(fillRow_), cell);
  TextCell* row = cells_[y];
  auto same = [&](int first, int count) {
    return std::memcmp(row + first, fillRow_ + first, sizeof(TextCell) * count) == 0;
  };
  if (same(from, kScreenColumns - from)) return;
  int first = from;
  while (same(first, 1)) ++first;
  int last = kScreenColumns - 1;
  while (last - 8 >= first && same(last - 7, 8)) last -= 8;
  while (same(last, 1)) --last;
  std::memcpy(row + first, fillRow_ + first, sizeof(TextCell) * (last - first + 1));
  MarkDirty(first, y);
  MarkDirty(last, y);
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
