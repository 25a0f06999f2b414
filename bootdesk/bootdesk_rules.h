// BOOTDESK's rules: what sets the start-up tool apart from the settings tool.
#pragma once

#include "console/program.h"

namespace qb {

// The start-up tool's rules, handed to the shared main program.
extern const ProgramRules kBootdeskRules;

}  // namespace qb
