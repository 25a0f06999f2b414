// Turning a model file back into a readable model source.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/program_kind.h"

namespace qb {

// A source that CompileModelSource turns back into exactly these bytes. Fields
// that their structure cannot express are given as raw hex; a file that has no
// structure at all is given as raw hex whole.
std::string DumpModelSource(std::span<const uint8_t> image, ProgramKind kind);

}  // namespace qb
