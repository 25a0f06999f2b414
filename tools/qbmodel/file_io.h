// Whole-file reading and atomic replacement for qbmodel's inputs and outputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb::tool {

// Largest input qbmodel reads: far above any model file, source or pattern.
inline constexpr size_t kMaxInputSize = 16 * 1024 * 1024;

// Reads a whole regular file (a link to one counts; at most kMaxInputSize
// bytes) without ever blocking on a FIFO or device; false with error saying
// why ("No such file or directory", "Is a directory", "Not a regular file").
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);
// Removes the stale temporary files that killed runs left in the folder of path.
void SweepBeside(const std::string& path);
// Replaces path with bytes through a new temporary file beside it, written,
// synced and renamed over it; an existing file's permissions are kept. Stale
// temporary files left in that folder by killed runs are removed first. A
// symbolic link is refused ("Is a symbolic link"), never written through; a
// device or FIFO (also through a link, as /dev/stdout) is written as it is,
// and a link to the file standard output writes gets the bytes through it.
// On failure the old file is untouched, the temporary file is gone, and
// error says why.
bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::string& error);

}  // namespace qb::tool
