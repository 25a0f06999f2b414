// Key F3: asks, resets every stored item (on the chain or not) in the image
// in memory, and draws the grid the defaults give. Nothing is sent or saved.
#include "app/reset_command.h"

#include "console/dialogs.h"
#include "console/grid_geometry.h"
#include "console/grid_nav.h"
#include "console/screen.h"
#include "model/model_file.h"

namespace qb {

// Asks message 8; on yes resets and redraws with the cursor on the first cell.
void ResetCommand(Program& p) {
  if (AskYesNo(p, MsgResetQuestion) != Answer::Yes) return;
  ToggleGridHighlight(p);
  ImageView v = p.image();
  ResetToDefaults(v);
  GridCursor& c = p.screen.cursor;
  if (ItemCountOf(v) < kSlotsPerPage) c.page = 0;
  c.column = 0;
  c.row = 0;
  p.screen.InvalidateAll();
  RedrawScreen(p, REDRAW_GRID | REDRAW_HELP_TEXT | REDRAW_LEGEND);
  ToggleGridHighlight(p);
}

}  // namespace qb
