// What --help prints for each program: usage, keys, files, ports, exit statuses.
#pragma once

#include <string>

#include "console/program_rules.h"

namespace qb {

// The usage line of the program.
std::string UsageLine(const ProgramRules& rules);
// The whole --help text.
std::string HelpText(const ProgramRules& rules);

}  // namespace qb
