// The settings screen: header, ItemGrid with its caches, help area, legends.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/program.h"

namespace qb {

// Screen columns indexed by the GridCursor column: the name columns of the left
// and right grid column (entries 0 and 2) and their value columns (1 and 3).
inline constexpr uint8_t GridColumns[4] = {3, 20, 40, 57};

// Everything below the header: rows 4 to 24 (row 25 stays empty).
inline constexpr uint16_t kFirstRowBelowHeader = 4;
inline constexpr uint16_t kLastScreenRow = 24;

enum RedrawFlags : uint8_t {
  REDRAW_HEADER = 0x01,
  REDRAW_GRID = 0x02,
  REDRAW_HELP_FRAME = 0x04,
  REDRAW_HELP_TEXT = 0x08,
  REDRAW_LEGEND = 0x10,
  REDRAW_CLEAR_GRID = 0x20,
};

// Draws the flagged areas in their fixed order.
void RedrawScreen(Program& p, uint8_t flags);
void DrawHeader(Program& p);
void DrawItemGrid(Program& p);
void DrawHelpFrame(Program& p);
// Erases rows first to last, each from column 1 with ESC "[K".
void EraseRows(Program& p, uint16_t first, uint16_t last);
// Erases rows 4 to 24 and draws the help frame: the screen a message shown
// outside the settings screen stands on, under the header as it stands.
void DrawMessageScreen(Program& p);
// Shows text on the help line; nullptr shows the help text of the item under the cursor.
void ShowHelpLine(Program& p, const char* text);
// ItemAt of the GridCursor's item index; also kept in CurrentItem.
Pos FindCurrentItem(Program& p);

}  // namespace qb
