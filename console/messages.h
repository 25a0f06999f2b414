// The MessageTable: the 17 numbered texts of the programs.
#pragma once

#include <cstdint>

#include "console/program_rules.h"

namespace qb {

// The messages the programs show, stored and compared by their numbers.
enum MessageNumber : uint8_t {
  MsgNone = 0,  // no message (ExitMessage: the exit prints nothing)
  MsgNoMemory = 1,
  MsgModelFileError = 2,
  MsgSendQuestion = 3,
  MsgQuitQuestion = 5,
  MsgPrinterNotReady = 6,
  MsgNoModelFiles = 7,
  MsgResetQuestion = 8,
  MsgSettingsChanged = 9,
  MsgBackQuestion = 10,
  MsgDataFileQuestion = 11,
  MsgDirectoryPrompt = 12,
  MsgOverwriteQuestion = 13,
  MsgNoAnsiDriver = 15,
  MsgNamePrompt = 16,
  MsgPathRefused = 17,
};

// Text of message n (1..17) for the running program; "" for other numbers.
const char* MessageText(const ProgramRules& rules, MessageNumber n);

}  // namespace qb
