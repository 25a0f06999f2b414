// SendSettings: the CommandStream of the loaded model to the OutputTarget,
// with message 6 when it did not arrive whole.
#pragma once

#include <cstdint>

#include "console/program.h"
#include "output/send_stream.h"

namespace qb {

// Sent when the whole stream reached the target, NotSent when it did not
// (message 6 shown).
SendOutcome SendSettings(Program& p);

}  // namespace qb
