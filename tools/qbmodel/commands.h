// The subcommands of qbmodel and what they share: options and file access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/program_kind.h"

namespace qb::tool {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;  // a build failed or a file breaks a rule
inline constexpr int kUsage = 2;

// Arguments after the subcommand name, with the common options taken out.
struct Args {
  std::vector<std::string> files;
  std::optional<ProgramKind> program;  // --program bootdesk|livedsk
  bool hex = false;                    // --hex
};

// BOOTDESK or LIVEDSK for a file: --program when given, else .STE means LIVEDSK.
ProgramKind KindFor(const Args& a, const std::string& path);
// Reads a whole file; false with a message on stderr.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out);
// Replaces path with bytes through a temporary file, so a failure keeps the old file.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

int BuildCommand(const Args& a);
int DumpCommand(const Args& a);
int CheckCommand(const Args& a);
int StreamCommand(const Args& a);

}  // namespace qb::tool
