// Key F5 of the settings tool: one form feed to the printer.
#pragma once

#include "console/program.h"

namespace qb {

// A beep on the data file; message 6 when the target cannot be opened or
// the byte did not arrive; otherwise the byte 0x0C, with no readiness test.
void PaperEject(Program& p);

}  // namespace qb
