// The shared main program of BOOTDESK and LIVEDSK.
#pragma once

#include "model/program_kind.h"
#include "platform/platform.h"

namespace qb {

// Runs the program on the given platform; returns the exit status (always 0).
int RunMainProgram(Platform& platform, ProgramKind kind);

// Host start: --help/--version, the port table, the host platform, then RunMainProgram.
int HostEntry(int argc, char** argv, ProgramKind kind);

}  // namespace qb
