// Sweeping away the temporary files that a replacement left behind when its
// process was killed before the rename.
#pragma once

#include <string>

namespace qb {

// True for a name of our temporary files: ".qb-save-" and six characters.
bool IsTemporaryName(const std::string& name);

// Removes the stale temporary files in dir: regular files of our pattern that
// no running replacement holds (never a directory, a symbolic link or anything
// else). Best effort: what cannot be removed is left.
void RemoveStaleTemporaries(const std::string& dir);
// The same in dir and in each of its immediate subdirectories (where the data
// files go), never through a symbolic link.
void RemoveStaleTemporariesBelow(const std::string& dir);

}  // namespace qb
