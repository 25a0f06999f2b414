// What check warns about without failing: things a valid model file does that
// will surprise on the programs' screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/program_kind.h"

namespace qb::tool {

struct Warning {
  bool hasOffset = false;
  uint32_t offset = 0;
  std::string what;
};

// Warnings about a valid model image at path: its file name, its texts, and
// how many printers share its folder.
std::vector<Warning> ScreenWarnings(const std::string& path, std::vector<uint8_t>& image,
                                    ProgramKind kind);

}  // namespace qb::tool
