// Listing the current directory once for the lists made from it.
#include "model/folder_listing.h"

#include "platform/dos/dos_rules.h"

namespace qb {

// Fills the caller's listing on first use, then filters copies of its names by DOS pattern.
const std::vector<std::string>& ListedNames(FolderListing& listing, FileServices& files) {
  if (listing.read) return listing.names;
  // Room for 8 + 1 + 3 characters and the NUL.
  char found[13];
  for (bool more = files.FindFirst("*.*", found); more; more = files.FindNext(found))
    listing.names.emplace_back(found);
  // Set even when nothing was found, so an empty directory is not searched again.
  listing.read = true;
  return listing.names;
}

std::vector<std::string> NamesMatching(const std::vector<std::string>& names, const char* pattern) {
  DosPattern dos(pattern);
  std::vector<std::string> matching;
  for (const std::string& name : names)
    if (dos.Matches(name)) matching.push_back(name);
  return matching;
}

}  // namespace qb
