// An in-memory FileServices for tests that need many files quickly or a
// replacement that fails on request.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qbtest {

// Serves files out of a map from name to bytes, so a test can set up, swap or inspect them
// directly. A successful OpenRead appends a Handle holding a pointer to the stored bytes and a
// read position, and its index is the handle that FileSize and Read take. Searches don't look at
// the map: FindFirst filters the names a test put in listed, and FindNext hands them out.
class MemFiles : public qb::FileServices {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  bool failReplace = false;
  std::vector<std::string> listed;  // what FindFirst/FindNext return ("*.EXT" patterns)

  int OpenRead(const char* name) override {
    auto it = files.find(name);
    if (it == files.end()) return -1;
    open_.push_back({&it->second, 0});
    return static_cast<int>(open_.size() - 1);
  }
  long FileSize(int h) override { return static_cast<long>(open_.at(h).data->size()); }
  size_t Read(int h, uint8_t* buffer, size_t count) override {
    Handle& f = open_.at(h);
    size_t n = std::min(count, f.data->size() - f.pos);
    memcpy(buffer, f.data->data() + f.pos, n);
    f.pos += n;
    return n;
  }
  // Handles are not recycled, so an index keeps its meaning after Close and each open gets a new
  // one.
  void Close(int) override {}
  bool ReplaceFile(const char* name, const uint8_t* bytes, size_t count) override {
    if (failReplace) return false;
    files[name].assign(bytes, bytes + count);
    return true;
  }
  bool FindFirst(const char* pattern, char name[13]) override {
    found_.clear();
    std::string ext = std::string(pattern).substr(1);  // "*.STE" -> ".STE"
    for (const std::string& n : listed)
      if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
        found_.push_back(n);
    next_ = 0;
    return FindNext(name);
  }
  bool FindNext(char name[13]) override {
    if (next_ >= found_.size()) return false;
    // Clearing all 13 bytes and copying at most 12 keeps the name NUL-terminated.
    memset(name, 0, 13);
    memcpy(name, found_[next_].data(), std::min<size_t>(found_[next_].size(), 12));
    ++next_;
    return true;
  }
  bool Exists(const char* name) override { return files.count(name) != 0; }
  bool MakeDirectory(const char*) override { return false; }

 private:
  struct Handle {
    std::vector<uint8_t>* data;
    size_t pos;
  };
  std::vector<Handle> open_;
  std::vector<std::string> found_;
  size_t next_ = 0;
};

}  // namespace qbtest
