// DOS file services over a Linux directory: DOS names matched without regard
// to case, 8.3 find-first/find-next in byte order, DOS device names that
// exist but are never created, and atomic replacement of files.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace qb {

class HostFiles : public FileServices {
 public:
  explicit HostFiles(std::string directory = ".");

  int OpenRead(const char* dosName) override;
  long FileSize(int handle) override;
  size_t Read(int handle, uint8_t* buffer, size_t count) override;
  void Close(int handle) override;
  bool ReplaceFile(const char* dosName, const uint8_t* bytes, size_t count) override;
  bool FindFirst(const char* pattern, char foundName[13]) override;
  bool FindNext(char foundName[13]) override;
  bool Exists(const char* dosName) override;
  bool MakeDirectory(const char* dosName) override;

 private:
  // True for a handle this object opened and has not closed.
  bool IsOpen(int handle) const;

  std::string directory_;
  std::vector<int> open_;           // handles from OpenRead not yet closed
  std::vector<std::string> found_;  // matches of the last FindFirst, in byte order
  size_t nextFound_ = 0;
};

// True when a DOS name (one path component) names a DOS device: CON, PRN, AUX,
// NUL, CLOCK$, COM1-COM9 or LPT1-LPT9, with or without an extension.
bool IsDosDeviceName(const std::string& component);
// True when a file name fits the DOS 8.3 form (1-8 name characters, an
// optional extension of 1-3, characters DOS allows in names).
bool FitsDos83(const std::string& name);
// True when name matches a DOS wildcard pattern ('*', '?'), ignoring case.
bool DosPatternMatches(const std::string& pattern, const std::string& name);

}  // namespace qb
