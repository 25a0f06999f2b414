// The current directory listed once: find-first with "*.*" reads, filters and
// sorts the whole directory, so every list of model files is made from one
// such listing rather than from a find-first of its own. The program's own
// writes (a selection file, a model saved over itself, a data file "._PR")
// never add a name that a list of model files would take, so the listing is
// kept for the whole run.
#pragma once

#include <string>
#include <vector>

#include "model/model_state.h"
#include "platform/platform.h"

namespace qb {

// The listed names, read from the directory now unless they are already.
const std::vector<std::string>& ListedNames(FolderListing& listing, FileServices& files);
// The names of the listing that match a DOS pattern, in the listing's order.
std::vector<std::string> NamesMatching(const std::vector<std::string>& names, const char* pattern);

}  // namespace qb
