// Key F5 in gap mode: the adjustment pattern the model file carries for the
// setting under the cursor, sent to the printer unchanged.
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

// 1 when the pattern was sent whole; 0 when nothing was sent (no record, the
// item does not allow a pattern, a record whose bytes leave the file, or
// message 6 after a target that failed).
uint16_t PrintAdjustmentPattern(Program& p);

}  // namespace qb
