// LIVEDSK's rules: what sets the settings tool apart from the start-up tool.
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

// The settings tool's rules, handed to the shared main program.
extern const ProgramRules kLivedskRules;

// After a printer was chosen: when the Catalogue holds an escape-code mode of
// that printer, takes the first one as CurrentModeName, raises NavLevel past
// the mode list and returns true.
bool TakeFirstCodexMode(Program& p);
// NavLevel after going back from the settings screen: the printer list for an
// escape-code mode, else the mode list.
uint8_t LivedskBackLevel(const Program& p);

}  // namespace qb
