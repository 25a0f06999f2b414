// The Linux start of both programs: the command line, the port table, the
// host platform, then the main program.
#pragma once

#include "console/program_rules.h"

namespace qb {

// --help/--version, the port table, the host platform, then RunMainProgram.
int HostEntry(int argc, char** argv, const ProgramRules& rules);

}  // namespace qb
