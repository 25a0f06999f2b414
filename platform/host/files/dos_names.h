// The one way a DOS name becomes a real entry of a Linux directory, shared by
// the file services and the data files of the ports: the name itself when it
// exists, else the entry equal to it ignoring case that is lowest in byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_rules.h"

namespace qb {

// Every entry name of dir except "." and "..", with each entry's type (a
// DT_ value; DT_UNKNOWN where the file system does not say) when types is
// given; false when dir cannot be read.
bool ReadDirectoryNames(const std::string& dir, std::vector<std::string>& names,
                        std::vector<unsigned char>* types = nullptr);

// True when entry (a path under dir) is a symbolic link that leads out of dir
// or nowhere: such a subdirectory is refused like a name that climbs out.
bool LinksOutOf(const std::string& dir, const std::string& entry);

// The real entry of dir that a DOS name (one component) opens; empty when none.
std::string RealNameIn(const std::string& dir, const std::string& name);

// Resolves names like RealNameIn, but keeps the last listing of a directory so
// that names found by a listing, or differing from them only in case, are
// resolved without reading the directory again.
class NameResolver {
 public:
  // The real entry of dir that name opens; empty when none.
  std::string RealName(const std::string& dir, const std::string& name);
  // Every entry of dir, read afresh and kept for later look-ups.
  const std::vector<std::string>& List(const std::string& dir);
  // The DT_ type of each entry of the last List, in the same order.
  const std::vector<unsigned char>& Types() const { return types_; }
  // How many times a directory was read.
  uint64_t DirectoryReads() const { return reads_; }

 private:
  std::string dir_;                 // directory of the kept listing
  std::vector<std::string> names_;  // its entries when it was read
  std::vector<unsigned char> types_;
  bool valid_ = false;
  uint64_t reads_ = 0;
};

}  // namespace qb
