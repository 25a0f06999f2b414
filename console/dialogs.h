// The help-line dialogs: wait for a key, yes/no, line editor; the exit message.
#pragma once

#include <cstdint>

#include "console/messages.h"
#include "console/program.h"

namespace qb {

void ShowMessageAndWait(Program& p, uint8_t n);
// 0 yes, 1 no, 2 Esc.
uint8_t AskYesNo(Program& p, uint8_t n);
enum class EditMode : uint8_t { Name, Directory };
// 0 accepted, 2 Esc.
uint8_t EditLine(Program& p, uint16_t column, uint16_t row, EditMode mode);
// ScreenEnd, then the message of that code (none for 3).
void ExitWithMessage(Program& p, uint8_t code);

}  // namespace qb
