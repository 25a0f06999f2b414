// The settings screen of the main program: its entry with a fresh model load
// and its key loop, which looks each key up in the active mode's table, then
// the program's, then the shared one.
#pragma once

#include <cstdint>
#include <string>

#include "console/program.h"

namespace qb {

// Loads the model file and draws the settings screen: CatalogueOk or the load's code.
uint8_t EnterSettingsScreen(Program& p);
// Reads and dispatches keys until the leave flag is set.
void RunSettingsKeys(Program& p);
// Adds a line for standard error at the end of the run.
void AddReport(Program& p, const std::string& line);
// Dispatches one key of the settings screen; a key bound nowhere beeps.
void HandleSettingsKey(Program& p, uint16_t keyCode);

}  // namespace qb
