// The MessageTable: the 17 numbered texts of the programs.
#pragma once

#include <cstdint>

#include "console/program_rules.h"

namespace qb {

// Text of message n (1..17) for the running program; "" for other numbers.
const char* MessageText(const ProgramRules& rules, uint8_t n);

}  // namespace qb
