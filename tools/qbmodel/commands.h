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
inline constexpr int kFailed = 1;  // a build failed, a file breaks a rule, a send failed
inline constexpr int kUsage = 2;

// Arguments after the subcommand name, with the options taken out.
struct Args {
  std::vector<std::string> files;      // and, for set, the assignments after FILE
  std::optional<ProgramKind> program;  // --program bootdesk|livedsk
  bool hex = false;                    // stream --hex
  std::string outFile;                 // stream -o FILE
  bool force = false;                  // build, apply --force
  bool all = false;                    // show --all
  bool defaults = false;               // set, apply --defaults
  std::vector<std::string> ports;      // send, apply --port PORT (repeatable)
  bool json = false;                   // show, apply, send, diff, ports --json
  bool changed = false;                // show --changed
  bool profile = false;                // show --profile
  std::string from;                    // apply --from PROFILE
  bool checkOnly = false;              // build --check: compile and check, write nothing;
                                       // apply --check: say what would change, do nothing
  int jobs = 0;                        // send, apply --jobs N (0: not given)
};

// BOOTDESK or LIVEDSK for a file: --program when given, else .STE means LIVEDSK.
ProgramKind KindFor(const Args& a, const std::string& path);
// Reads a whole file; false with a message on stderr.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out);
// Replaces path with bytes through a temporary file, so a failure keeps the old file.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a model file and checks it against every rule for kind; false (with
// the first problem and a hint on stderr) when it cannot be used.
// What a text file given in place of a model file is and what to run instead
// ("FILE: a model source, not a model file: build it with ..."); empty when
// the bytes do not read as text (a model file always holds NUL bytes).
std::string TextInPlaceOfModel(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadValidModel(const std::string& path, ProgramKind kind, std::vector<uint8_t>& image);
// The same without a message: false with the problem (naming the file) in error.
bool LoadValidModel(const std::string& path, ProgramKind kind, std::vector<uint8_t>& image,
                    std::string& error);
// The bytes a send of the image's current values writes (what the programs'
// send builds, for the items the grid counts).
std::vector<uint8_t> StreamOf(std::vector<uint8_t>& image, ProgramKind kind);

int BuildCommand(const Args& a);
int DumpCommand(const Args& a);
int CheckCommand(const Args& a);
int StreamCommand(const Args& a);
int ShowCommand(const Args& a);
int SetCommand(const Args& a);
int SendCommand(const Args& a);
int ApplyCommand(const Args& a);
int DiffCommand(const Args& a);
int PortsCommand(const Args& a);
// show --profile, --json and --changed.
int ShowViewCommand(const Args& a);

}  // namespace qb::tool
