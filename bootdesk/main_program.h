// The steps of the shared main program, for the main loop and for tests.
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

// Start-up after the driver check: break vector, screen, the SelectionFile.
void StartProgram(Program& p);
// The outer loop over NavLevel until the quit flag is set or a result code
// ends the run; returns that code (CatalogueOk after a quit).
uint8_t RunNavigation(Program& p);
// Loads the model file and draws the settings screen: CatalogueOk or the load's code.
uint8_t EnterSettingsScreen(Program& p);
// Reads and dispatches keys until the leave flag is set.
void RunSettingsKeys(Program& p);
// Dispatches one key of the settings screen.
void HandleSettingsKey(Program& p, uint16_t keyCode);
// F2: asks message 5; yes sets the leave and quit flags.
void QuitPrompt(Program& p);
// F10: asks message 10 when settings changed; true when the screen was left.
bool BackOperation(Program& p);
// Normal end: frees the blocks, ends the screen, prints ExitMessage.
void QuitExit(Program& p);
// End on a result code: its message, then the break vector back.
void ErrorExit(Program& p, uint8_t code);

}  // namespace qb
