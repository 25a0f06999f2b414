// The data-file output of the settings tool: the two prompts on the help
// line, the subdirectory, the overwrite question, and the stream written
// into the file.
#pragma once

#include <cstdint>

#include "console/program.h"
#include "output/send_stream.h"

namespace qb {

// Sent: the stream was written into the data file; NotSent: it was not
// (message 6 shown); Cancelled: the user left at the subdirectory prompt, or
// the subdirectory name is taken by a file or device (message 17 shown).
SendOutcome WriteDataFile(Program& p);
// 1 when something other than a directory exists under the name (a plain
// file or a DOS device), else 0.
uint8_t FileExists(Program& p, const char* name);

}  // namespace qb
