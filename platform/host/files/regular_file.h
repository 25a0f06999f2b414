// Opening a file for reading that can never block: FIFOs, devices and
// directories are refused after the open, before any byte is read.
#pragma once

#include <string>

namespace qb {

// Opens path read-only (close-on-exec, never becoming the controlling
// terminal) and returns the descriptor if it is a regular file; a symbolic
// link to a regular file counts as one. Otherwise returns -1 and sets reason:
// "Is a directory", "Not a regular file", or the system's reason.
int OpenRegularFile(const std::string& path, std::string& reason);

}  // namespace qb
