// Gap mode of the start-up tool: the settings-screen mode of "Gap setting"
// models, with its own keys and legend.
#pragma once

#include <string_view>

#include "console/program.h"

namespace qb {

// The gap mode: its keys, which also make its legend.
extern const ScreenMode kGapMode;

// True for the mode name "Gap setting" in any ASCII letter case.
bool IsGapSettingMode(std::string_view modeName);
// Sets GapMode and PatternPrinted for the model just loaded and returns its mode.
const ScreenMode& EnterBootdeskMode(Program& p);

}  // namespace qb
