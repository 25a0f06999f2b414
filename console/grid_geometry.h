// Where the ItemGrid lies: two columns of 14 rows on rows 4-17, 28 slots a
// page, and the chain index of a grid position.
#pragma once

#include <cstdint>

namespace qb {

inline constexpr int kRowsPerColumn = 14;
inline constexpr int kSlotsPerPage = 28;
inline constexpr int kFirstGridRow = 4;
inline constexpr int kLastGridRow = kFirstGridRow + kRowsPerColumn - 1;

// Slot of a grid position on its page: row + 14 x (column div 2).
inline int SlotOf(int column, int row) {
  return row + kRowsPerColumn * (column / 2);
}

// Chain index of a grid position.
inline int ItemIndexOf(int column, int row, int page) {
  return SlotOf(column, row) + kSlotsPerPage * page;
}

// True when a chain whose last item has this index fills a second page.
inline bool HasSecondPage(int lastItemIndex) {
  return lastItemIndex >= kSlotsPerPage;
}

}  // namespace qb
