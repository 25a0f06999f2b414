// Key F4: the cycle over parallel ports, ready serial ports and (LIVEDSK) the data file.
#pragma once

#include "console/program.h"

namespace qb {

// Moves to the next interface of the cycle and redraws the header.
void NextInterface(Program& p);
// Probes serial ports from ComIndex upward.
void FindReadyComPort(Program& p);

}  // namespace qb
