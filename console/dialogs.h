// The help-line dialogs: wait for a key, yes/no, line editor; the exit message.
#pragma once

#include <cstdint>

#include "console/messages.h"
#include "console/program.h"

namespace qb {

// The answer to a yes/no question.
enum class Answer : uint8_t { Yes, No, Esc };
// How the line editor was left.
enum class EditResult : uint8_t { Accepted, Esc };

void ShowMessageAndWait(Program& p, MessageNumber n);
// Asks message n and waits for Y, N or Esc.
Answer AskYesNo(Program& p, MessageNumber n);
enum class EditMode : uint8_t { Name, Directory };
// Edits up to eight characters; Accepted stores them in the mode's buffer.
EditResult EditLine(Program& p, uint16_t column, uint16_t row, EditMode mode);
// Shows message 6 (the printer is not ready) and waits for a key: a send that
// did not arrive whole.
void ShowNotSent(Program& p);
// ScreenEnd, then the message of that code (none for 3).
void ExitWithMessage(Program& p, uint8_t code);

}  // namespace qb
