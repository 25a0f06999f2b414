// The 80 x 25 text-mode cell grid, its cursor and its dirty spans.
#include "platform/textmode/text_screen.h"

#include <algorithm>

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
