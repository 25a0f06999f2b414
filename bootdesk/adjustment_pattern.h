// Key F5 in gap mode: the adjustment pattern the model file carries for the
// setting under the cursor, sent to the printer unchanged.
#pragma once

#include <cstdint>

#include "console/program.h"
#include "output/send_stream.h"

namespace qb {

// Sent when the pattern was sent whole; NotSent after a target that failed
// (message 6 shown); Cancelled when there was nothing to send (no record, the
// item does not allow a pattern, a record whose bytes leave the file).
SendOutcome PrintAdjustmentPattern(Program& p);

}  // namespace qb
