// Key F3: every setting back to its default value.
#pragma once

#include "console/program.h"

namespace qb {

// Asks message 8; on yes resets every stored item, puts the cursor on the
// first cell (page 0 when the model has fewer than 28 items) and redraws.
void ResetCommand(Program& p);

}  // namespace qb
