// The main program both tools share: start-up, the outer navigation loop
// over NavLevel, and the two ways a run ends.
#pragma once

#include <cstdint>
#include <string>

#include "console/program.h"
#include "platform/platform.h"

namespace qb {

// The report line of a run that found no terminal it can drive.
inline constexpr const char* kNoTerminal = "the terminal cannot be driven";

// Runs the program with its rules on the given platform; returns the exit status.
int RunMainProgram(Platform& platform, const ProgramRules& rules);
// The same, with the English lines for standard error in report.
int RunMainProgram(Platform& platform, const ProgramRules& rules, std::string& report);
// Start-up after the driver check: break vector, screen, the SelectionFile.
void StartProgram(Program& p);
// The outer loop over NavLevel until the quit flag is set or a result code
// ends the run; returns that code (CatalogueOk after a quit).
uint8_t RunNavigation(Program& p);
// Normal end: frees the blocks, ends the screen, prints ExitMessage.
void QuitExit(Program& p);
// End on a result code: its message, then the break vector back.
void ErrorExit(Program& p, uint8_t code);

}  // namespace qb
