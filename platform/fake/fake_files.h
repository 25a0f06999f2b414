// In-memory DOS file services for tests: files with contents, directories,
// DOS device names that exist, a scripted listing, and a replacement that
// fails on request. Names match without regard to case, as on the host.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qb {

class FakeFiles : public FileServices {
 public:
  // Files by name (a name may hold one "DIR\" part), with their contents.
  std::map<std::string, std::vector<uint8_t>> files;
  // Directories by name.
  std::set<std::string> directories;
  // When not empty, what FindFirst/FindNext list (matching the pattern, in
  // this order), so that a test can list a file that no longer opens; when
  // empty, the files of 8.3 form matching the pattern, in byte order.
  std::vector<std::string> listed;
  // ReplaceFile fails (and changes nothing, "Permission denied") while this is set.
  bool failReplace = false;
  // How many times FindFirst listed the directory.
  int listings = 0;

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

 private:
  struct Handle {
    std::string name;  // real name of the file in files
    size_t pos = 0;
    bool open = true;
  };
  // The open handle, or nullptr.
  Handle* Find(int handle);
  // The real name of a file that dosName opens; empty when none.
  std::string RealFile(const std::string& dosName) const;
  // The real name of a directory dosName names; empty when none.
  std::string RealDirectory(const std::string& dosName) const;
  // True when a new entry may be made under dosName: no device in it, nothing
  // of the name yet, and its directory part (if any) exists.
  bool CanCreate(const std::string& dosName) const;

  std::vector<Handle> handles_;
  std::vector<std::string> found_;
  size_t next_ = 0;
};

}  // namespace qb
