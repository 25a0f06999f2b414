// The key legend of gap mode, full or without F2 and F10 once a pattern was printed.
#pragma once

#include "console/program.h"

namespace qb {

// Draws the gap legend (the PickList legend while the list is open); the
// reduced form leaves out F2 and F10.
void DrawGapLegend(Program& p, bool full);

}  // namespace qb
