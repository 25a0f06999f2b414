// Small texts the host reads and splits: kernel attribute files and the
// words of a line. Plain reads, so the programs carry no stream library.
#pragma once

#include <string>
#include <vector>

namespace qb {

// The whole of a small file (a /sys attribute), or "" when it cannot be read.
std::string ReadSmallFile(const std::string& path);
// The whitespace-separated words of a text.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace qb
