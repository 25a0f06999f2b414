// SendSettings: the CommandStream of the loaded model to the OutputTarget,
// with message 6 when it did not arrive whole.
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

// 0 when the whole stream reached the target, 1 when it did not (message 6 shown).
uint8_t SendSettings(Program& p);

}  // namespace qb
