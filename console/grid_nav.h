// Moving the GridCursor over the ItemGrid, paging, and the cursor highlight.
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

void StartGridCursor(Program& p);
// Exactly one step is non-zero: column +2/-2 or row +1/-1.
void MoveGridCursor(Program& p, int8_t columnStep, int8_t rowStep);
void SwitchPage(Program& p);
void ToggleGridHighlight(Program& p);

}  // namespace qb
