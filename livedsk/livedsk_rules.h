// The settings tool's own navigation rules for the escape-code (CODEX-family) modes.
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

// After a printer was chosen: when the Catalogue holds an escape-code mode of
// that printer, takes the first one as CurrentModeName, raises NavLevel past
// the mode list and returns true.
bool TakeFirstCodexMode(Program& p);
// NavLevel after going back from the settings screen: the printer list for an
// escape-code mode, else the mode list.
uint8_t LivedskBackLevel(const Program& p);

}  // namespace qb
