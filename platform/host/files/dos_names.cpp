// Resolving DOS names against a Linux directory, with the last listing kept.
#include "platform/host/files/dos_names.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace qb {
namespace {

// True when dir holds an entry of exactly this name (of any type).
bool EntryExists(const std::string& dir, const std::string& name) {
  struct stat st;
  return lstat((dir + "/" + name).c_str(), &st) == 0;
}

// The path with every link resolved, or "" when it does not resolve.
std::string Resolved(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string text = real;
  free(real);
  return text;
}

}  // namespace

bool LinksOutOf(const std::string& dir, const std::string& entry) {
  struct stat st;
  if (lstat(entry.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  std::string base = Resolved(dir);
  std::string real = Resolved(entry);
  if (base.empty() || real.empty()) return true;
  if (base.back() != '/') base += '/';
  return real.compare(0, base.size(), base) != 0;
}

bool ReadDirectoryNames(const std::string& dir, std::vector<std::string>& names,
                        std::vector<unsigned char>* types) {
  names.clear();
  if (types) types->clear();
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
    if (types) types->push_back(e->d_type);
  }
  closedir(d);
  return true;
}

std::string RealNameIn(const std::string& dir, const std::string& name) {
  NameResolver resolver;
  return resolver.RealName(dir, name);
}

// The exact name costs one lstat; a name in another case is looked up in the
// kept listing (and checked to be still there) before the directory is read.
std::string NameResolver::RealName(const std::string& dir, const std::string& name) {
  if (EntryExists(dir, name)) return name;
  if (valid_ && dir == dir_) {
    std::string kept = PickRealName(names_, name);
    if (!kept.empty() && EntryExists(dir, kept)) return kept;
  }
  return PickRealName(List(dir), name);
}

const std::vector<std::string>& NameResolver::List(const std::string& dir) {
  ++reads_;
  dir_ = dir;
  valid_ = ReadDirectoryNames(dir, names_, &types_);
  return names_;
}

}  // namespace qb
