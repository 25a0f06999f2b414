// DOS file services over a Linux directory: DOS names matched without regard
// to case, 8.3 find-first/find-next in byte order, DOS device names that
// exist but are never created, and atomic replacement of files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_rules.h"  // the name rules, for users of these services
#include "platform/host/files/dos_names.h"
#include "platform/platform.h"

namespace qb {

// What the file services did, for benchmarks and tests.
struct FileCounters {
  uint64_t directoryReads = 0;  // whole directories read (listings and case look-ups)
  uint64_t opens = 0;           // files opened for reading
};

class HostFiles : public FileServices {
 public:
  explicit HostFiles(std::string directory = ".");

  int OpenRead(const char* dosName) override;
  long FileSize(int handle) override;
  size_t Read(int handle, uint8_t* buffer, size_t count) override;
  void Close(int handle) override;
  bool ReplaceFile(const char* dosName, const uint8_t* bytes, size_t count,
                   LinkUse use = LinkUse::ReplaceLink, std::string* why = nullptr) override;
  bool FindFirst(const char* pattern, char foundName[13]) override;
  bool FindNext(char foundName[13]) override;
  bool Exists(const char* dosName) override;
  bool MakeDirectory(const char* dosName) override;

  // What was done so far.
  FileCounters Counters() const;

 private:
  // True for a handle this object opened and has not closed.
  bool IsOpen(int handle) const;
  // Path of the parts under the directory, each part under its real name when one exists.
  std::string ResolvePath(const std::vector<std::string>& parts);
  // True when the name's subdirectory is a symbolic link out of the directory.
  bool Leaves(const std::vector<std::string>& parts);

  std::string directory_;
  NameResolver names_;  // the real names, with the last listing kept
  uint64_t opens_ = 0;
  std::vector<int> open_;  // handles from OpenRead not yet closed
  // The file (device, inode) that each path last opened for reading.
  std::map<std::string, std::pair<dev_t, ino_t>> opened_;
  std::vector<std::string> found_;  // matches of the last FindFirst, in byte order
  size_t nextFound_ = 0;
};

}  // namespace qb
