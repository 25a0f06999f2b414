// The PickList: a framed pop-up over the value field of the item under the
// GridCursor that lists the item's values, 12 to a page, and lets the user
// commit one with Enter or leave with Esc.
#include "console/picklist.h"

#include <string_view>

#include "console/colours.h"
#include "console/grid_geometry.h"
#include "console/grid_nav.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace qb {

namespace {

constexpr int kPageRows = 12;
constexpr uint16_t kFrameTopRow = 4;
constexpr uint16_t kFrameBottomRow = 17;

// What the list keeps while it is open.
struct PickSession {
  GridCursor grid;       // the grid position the list was opened from
  uint16_t openedWith;   // the item's currentIndex at opening
  uint16_t valueCount;   // N
  uint16_t frameColumn;  // X: 19 for the left grid column, 56 for the right one
};

// The item being edited.
Pos Item(Program& p) {
  return p.screen.CurrentItem;
}

// Value index under the highlight.
int HighlightedIndex(const Program& p) {
  return p.screen.PickTop + p.screen.cursor.row - 1;
}

// Marks every slot from the first one of the cursor's grid column through the last
// item as unknown, so the closing redraw writes every slot the frame covers.
void InvalidateFromCursorColumn(Program& p) {
  ScreenState& s = p.screen;
  int first = ItemIndexOf(s.cursor.column, 0, s.cursor.page);
  for (int i = first; i <= s.LastItemIndex && i < kCacheEntries; ++i)
    s.NameCache[i] = s.ValueCache[i] = 0xFFFF;
}

// Draws the double-line frame, 17 bytes wide, on screen rows 4 to 17 from column x.
void DrawPickFrame(Program& p, uint16_t x) {
  static const std::string_view kTop =
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
  static const std::string_view kSide = "\xBA               \xBA";
  static const std::string_view kBottom =
      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
  for (uint16_t row = kFrameTopRow; row <= kFrameBottomRow; ++row) {
    MoveCursor(p.con(), x, row);
    WriteText(p.con(), row == kFrameTopRow ? kTop : row == kFrameBottomRow ? kBottom : kSide);
  }
}

// Writes the values of the current page in cyan, one per list row; rows past the last
// value are left as they are.
void DrawPickValues(Program& p, const PickSession& ps) {
  ImageView v = p.image();
  WriteText(p.con(), kFrameColour);
  for (int r = 1; r <= kPageRows && p.screen.PickTop + r - 1 < ps.valueCount; ++r) {
    MoveCursor(p.con(), static_cast<uint16_t>(ps.frameColumn + 1),
               static_cast<uint16_t>(kFrameTopRow + r));
    WriteText(p.con(), ValueNameOf(v, ValueAt(v, Item(p), p.screen.PickTop + r - 1)));
  }
  WriteText(p.con(), kTextColour);
}

// Shows the following (forward) or preceding page with its first row highlighted;
// a list of 12 values or fewer has one page and nothing happens.
void TurnPickPage(Program& p, const PickSession& ps, bool forward) {
  if (ps.valueCount <= kPageRows) return;
  ScreenState& s = p.screen;
  int top = s.PickTop;
  if (forward) {
    top += kPageRows;
    if (top >= ps.valueCount) top = 0;
  } else {
    top -= kPageRows;
    if (top < 0) {
      top = (ps.valueCount / kPageRows) * kPageRows;
      if (top == ps.valueCount) top -= kPageRows;
    }
  }
  s.PickTop = static_cast<uint16_t>(top);
  s.cursor.row = 1;
  for (uint16_t row = kFrameTopRow + 1; row < kFrameBottomRow; ++row) {
    MoveCursor(p.con(), static_cast<uint16_t>(ps.frameColumn + 1), row);
    WriteText(p.con(), "               ");
  }
  DrawPickValues(p, ps);
  ToggleGridHighlight(p);
}

// Moves the highlight one row down (+1) or up (-1), turning or wrapping at the ends.
void MovePickHighlight(Program& p, const PickSession& ps, int step) {
  ScreenState& s = p.screen;
  GridCursor& c = s.cursor;
  ToggleGridHighlight(p);
  c.row = static_cast<int8_t>(c.row + step);
  if (step > 0) {
    if (c.row <= kPageRows && HighlightedIndex(p) < ps.valueCount) {
      ToggleGridHighlight(p);
    } else if (ps.valueCount > kPageRows) {
      TurnPickPage(p, ps, true);
    } else {
      c.row = 1;
      ToggleGridHighlight(p);
    }
    return;
  }
  if (c.row > 0) {
    ToggleGridHighlight(p);
    return;
  }
  if (ps.valueCount > kPageRows) {
    TurnPickPage(p, ps, false);
    ToggleGridHighlight(p);
  }
  c.row = kPageRows;
  if (s.PickTop + kPageRows - 1 >= ps.valueCount)
    c.row = static_cast<int8_t>(ps.valueCount - s.PickTop);
  ToggleGridHighlight(p);
}

// Makes the highlighted value the item's current one; a different value marks the
// settings as changed.
void CommitPick(Program& p, const PickSession& ps) {
  ImageView v = p.image();
  uint16_t chosen = static_cast<uint16_t>(HighlightedIndex(p));
  SetCurrentIndex(v, Item(p), chosen);
  if (chosen != ps.openedWith) p.main.SettingsChanged = 1;
}

// Redraws the grid over the frame, puts the cursor back on its slot and restores the
// legend of the active mode. The frame (columns X to X + 16, rows 4
// to 17) lies inside the grid column's value fields (columns 19-36 or 56-73): every
// row of it is either a slot invalidated at opening, whose value field is rewritten to
// the end of the slot, or an empty slot, which every drawing blanks, so the redraw
// leaves nothing of the frame, its values or its highlight behind.
void ClosePickList(Program& p, const PickSession& ps) {
  DrawItemGrid(p);
  p.screen.cursor.column = ps.grid.column;
  p.screen.cursor.row = ps.grid.row;
  ToggleGridHighlight(p);
  RedrawScreen(p, REDRAW_LEGEND);
}

}  // namespace

// Opens the list over the value field of the item under the cursor, runs its keys and
// closes it after Enter (committing the highlighted value) or Esc.
void RunPickList(Program& p) {
  ScreenState& s = p.screen;
  PickSession ps{};
  ps.grid = s.cursor;
  s.CurrentItem = FindCurrentItem(p);
  if (s.CurrentItem == kNone) {
    // No item under the cursor: there is nothing to edit.
    Beep(p.con());
    return;
  }
  ImageView v = p.image();
  ps.valueCount = ValueCountOf(v, Item(p));
  ps.openedWith = CurrentIndexOf(v, Item(p));
  ps.frameColumn = static_cast<uint16_t>(GridColumns[2 * ((s.cursor.column / 2) & 1) + 1] - 1);

  InvalidateFromCursorColumn(p);
  DrawPickFrame(p, ps.frameColumn);
  s.cursor.column = static_cast<int8_t>(s.cursor.column + 1);
  s.cursor.row = static_cast<int8_t>(ps.openedWith % kPageRows + 1);
  s.PickTop = static_cast<uint16_t>(ps.openedWith / kPageRows * kPageRows);
  RedrawScreen(p, REDRAW_LEGEND);
  DrawPickValues(p, ps);
  ToggleGridHighlight(p);

  for (;;) {
    uint16_t key = ReadKey(p.con());
    if (key == key::Up) {
      MovePickHighlight(p, ps, -1);
    } else if (key == key::Down) {
      MovePickHighlight(p, ps, +1);
    } else if (key == key::PgUp) {
      TurnPickPage(p, ps, true);
    } else if (key == key::PgDn) {
      TurnPickPage(p, ps, false);
    } else if (key == key::Enter) {
      CommitPick(p, ps);
      break;
    } else if (key == key::Esc) {
      break;
    } else {
      Beep(p.con());
    }
  }
  ClosePickList(p, ps);
}

}  // namespace qb
