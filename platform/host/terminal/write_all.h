// Writing bytes to a terminal or other descriptor whole.
#pragma once

#include <string>

namespace qb {

// Writes every byte, retrying after interruptions and waiting while a
// non-blocking descriptor is full; a descriptor that fails or stays full for
// a second loses the rest (a terminal that went away is noticed by the key reader).
void WriteAll(int fd, const std::string& bytes);

}  // namespace qb
