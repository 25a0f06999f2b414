// Moving the GridCursor over the two-column ItemGrid, switching between its two
// pages, and the 15-cell highlight that marks the cursor's field.
#include "console/grid_nav.h"

#include "console/grid_geometry.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace qb {

namespace {

// Right: to the right column on the same row when an item is there, else back left.
void StepRight(Program& p) {
  GridCursor& c = p.screen.cursor;
  c.column = static_cast<int8_t>(c.column + 2);
  if (c.column >= 4)
    c.column = 0;
  else if (SlotOf(c.column, c.row) > p.screen.PageLastSlot)
    c.column = 0;
}

// Left: from the left column over to the right one when an item is there.
void StepLeft(Program& p) {
  GridCursor& c = p.screen.cursor;
  c.column = static_cast<int8_t>(c.column - 2);
  if (c.column < 0) {
    c.column = 2;
    while (c.column > 0 && SlotOf(c.column, c.row) > p.screen.PageLastSlot)
      c.column = static_cast<int8_t>(c.column - 2);
  }
}

// Down: next row, top of the next column, on to page 1, or back to the first item.
// Returns true when a page switch has already placed and highlighted the cursor.
bool StepDown(Program& p) {
  ScreenState& s = p.screen;
  GridCursor& c = s.cursor;
  c.row = static_cast<int8_t>(c.row + 1);
  if (c.row >= kRowsPerColumn) {
    c.column = static_cast<int8_t>(c.column + 2);
    c.row = 0;
  }
  if (SlotOf(c.column, c.row) > s.PageLastSlot) {
    if (HasSecondPage(s.LastItemIndex) && c.page == 0) {
      SwitchPage(p);
      return true;
    }
    c.column = 0;
    c.row = 0;
  }
  return false;
}

// Up: previous row, bottom of the previous column, back to page 0, or the page's last item.
void StepUp(Program& p) {
  ScreenState& s = p.screen;
  GridCursor& c = s.cursor;
  c.row = static_cast<int8_t>(c.row - 1);
  if (c.row >= 0) return;
  c.column = static_cast<int8_t>(c.column - 2);
  c.row = kRowsPerColumn - 1;
  if (c.column >= 0) return;
  if (c.page == 1) {
    // Page 0 is shown with its first item highlighted; move that highlight to its 28th item.
    SwitchPage(p);
    ToggleGridHighlight(p);
    c.column = 2;
    c.row = kRowsPerColumn - 1;
  } else {
    c.column = static_cast<int8_t>(2 * (s.PageLastSlot / kRowsPerColumn));
    c.row = static_cast<int8_t>(s.PageLastSlot % kRowsPerColumn);
  }
}

}  // namespace

// Places the cursor on the first item of the page and highlights it.
void StartGridCursor(Program& p) {
  p.screen.cursor.column = 0;
  p.screen.cursor.row = 0;
  ToggleGridHighlight(p);
}

// One arrow-key step: the old highlight goes, the cursor moves, the new one appears.
void MoveGridCursor(Program& p, int8_t columnStep, int8_t rowStep) {
  ToggleGridHighlight(p);
  if (columnStep > 0) {
    StepRight(p);
  } else if (columnStep < 0) {
    StepLeft(p);
  } else if (rowStep > 0) {
    if (StepDown(p)) return;
  } else if (rowStep < 0) {
    StepUp(p);
  }
  ToggleGridHighlight(p);
}

// Shows the other page with the cursor on its first item; nothing without a second page.
void SwitchPage(Program& p) {
  ScreenState& s = p.screen;
  if (s.SecondPageExists == 0) return;
  s.cursor.page = static_cast<uint8_t>(1 - s.cursor.page);
  s.cursor.column = 0;
  s.cursor.row = 0;
  s.InvalidateAll();
  RedrawScreen(p, REDRAW_CLEAR_GRID | REDRAW_GRID | REDRAW_HELP_TEXT);
  ToggleGridHighlight(p);
}

// Swaps the colours of the 15 cells at the cursor's screen place (on, or off again).
void ToggleGridHighlight(Program& p) {
  const GridCursor& c = p.screen.cursor;
  ToggleHighlight(p.con(), GridColumns[static_cast<uint8_t>(c.column) & 3],
                  static_cast<uint16_t>(kFirstGridRow + c.row));
}

}  // namespace qb
