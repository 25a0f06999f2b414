// DOS file services on Linux: case-insensitive names in one directory, 8.3
// find-first/find-next in byte order, DOS devices, atomic file replacement.
#include "platform/host/files/host_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>

#include "platform/host/files/atomic_replace.h"
#include "platform/host/files/regular_file.h"

namespace qb {
namespace {

// Splits a DOS name ('\' or '/' between parts) into a plain name or a
// subdirectory and a name; nullopt for anything that could leave the
// directory (absolute paths, drives, "." and "..", empty or deeper parts).
std::optional<std::vector<std::string>> SplitDosName(const char* dosName) {
  if (dosName == nullptr || *dosName == '\0') return std::nullopt;
  std::vector<std::string> parts(1);
  for (const char* p = dosName; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      parts.emplace_back();
    } else if (*p == ':') {
      return std::nullopt;
    } else {
      parts.back().push_back(*p);
    }
  }
  if (parts.size() > 2) return std::nullopt;
  for (const std::string& part : parts)
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  return parts;
}

// True when any part of the name is a DOS device.
bool AnyDevice(const std::vector<std::string>& parts) {
  return std::any_of(parts.begin(), parts.end(), IsDosDeviceName);
}

// True when an entry of dir is a regular file (a symbolic link to one
// counts); the type the listing gave decides unless it is a link or unknown.
bool IsRegularFile(const std::string& dir, const std::string& name, unsigned char type) {
  if (type != DT_LNK && type != DT_UNKNOWN) return type == DT_REG;
  struct stat st;
  return stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

HostFiles::HostFiles(std::string directory)
    : directory_(directory.empty() ? std::string(".") : std::move(directory)) {}

std::string HostFiles::ResolvePath(const std::vector<std::string>& parts) {
  std::string path = directory_;
  for (const std::string& part : parts) {
    std::string real = names_.RealName(path, part);
    path += "/" + (real.empty() ? part : real);
  }
  return path;
}

// A subdirectory part that is a link out of the directory leaves it.
bool HostFiles::Leaves(const std::vector<std::string>& parts) {
  return parts.size() > 1 && LinksOutOf(directory_, ResolvePath({parts[0]}));
}

int HostFiles::OpenRead(const char* dosName) {
  auto parts = SplitDosName(dosName);
  if (!parts || AnyDevice(*parts) || Leaves(*parts)) return -1;
  std::string reason;
  std::string path = ResolvePath(*parts);
  int fd = OpenRegularFile(path, reason);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) == 0) opened_[path] = {st.st_dev, st.st_ino};
  ++opens_;
  open_.push_back(fd);
  return fd;
}

long HostFiles::FileSize(int handle) {
  if (!IsOpen(handle)) return -1;
  struct stat st;
  if (fstat(handle, &st) != 0 || st.st_size < 0 || st.st_size > LONG_MAX) return -1;
  return static_cast<long>(st.st_size);
}

size_t HostFiles::Read(int handle, uint8_t* buffer, size_t count) {
  if (!IsOpen(handle)) return 0;
  while (true) {
    ssize_t n = read(handle, buffer, count);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

void HostFiles::Close(int handle) {
  auto it = std::find(open_.begin(), open_.end(), handle);
  if (it == open_.end()) return;
  open_.erase(it);
  close(handle);
}

// A model file's link is followed only to the file its name last opened.
bool HostFiles::ReplaceFile(const char* dosName, const uint8_t* bytes, size_t count, LinkUse use,
                            std::string* why) {
  auto parts = SplitDosName(dosName);
  if (!parts || AnyDevice(*parts) || Leaves(*parts)) {
    if (why != nullptr) *why = "not a name in the current directory";
    return false;
  }
  std::string path = ResolvePath(*parts);
  LinkRule links{LinkRule::ReplaceLink};
  if (use == LinkUse::LoadedFileOnly) {
    links.kind = LinkRule::FollowToLoaded;
    auto it = opened_.find(path);
    if (it != opened_.end()) std::tie(links.device, links.inode) = it->second;
  }
  std::string error;
  if (AtomicReplaceFile(path, bytes, count, error, links)) return true;
  if (why != nullptr) *why = ReasonOf(error);
  return false;
}

// One read of the directory per listing; the names are kept, so opening the
// files found needs no further read. The matches are sorted as views of the
// kept names (cheap to swap), then copied in order.
bool HostFiles::FindFirst(const char* pattern, char foundName[13]) {
  found_.clear();
  nextFound_ = 0;
  DosPattern pat(pattern ? pattern : "");
  const std::vector<std::string>& names = names_.List(directory_);
  std::vector<std::string_view> matches;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (!FitsDos83(name) || IsDosDeviceName(name) || !pat.Matches(name)) continue;
    if (IsRegularFile(directory_, name, names_.Types()[i])) matches.push_back(name);
  }
  // Byte order, compared in place: the names are short, and most share their start.
  std::sort(matches.begin(), matches.end(), [](std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
  });
  found_.assign(matches.begin(), matches.end());
  return FindNext(foundName);
}

bool HostFiles::FindNext(char foundName[13]) {
  if (nextFound_ >= found_.size()) return false;
  const std::string& name = found_[nextFound_++];
  memset(foundName, 0, 13);
  memcpy(foundName, name.data(), std::min<size_t>(name.size(), 12));
  return true;
}

bool HostFiles::Exists(const char* dosName) {
  auto parts = SplitDosName(dosName);
  if (!parts) return false;
  if (IsDosDeviceName(parts->back())) return true;
  if (AnyDevice(*parts) || Leaves(*parts)) return false;
  struct stat st;
  std::string path = ResolvePath(*parts);
  // A link out of the directory stands where a subdirectory of it should be.
  if (parts->size() == 1 && LinksOutOf(directory_, path)) return true;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool HostFiles::MakeDirectory(const char* dosName) {
  auto parts = SplitDosName(dosName);
  if (!parts || AnyDevice(*parts) || Leaves(*parts)) return false;
  return mkdir(ResolvePath(*parts).c_str(), 0777) == 0;
}

FileCounters HostFiles::Counters() const {
  return FileCounters{names_.DirectoryReads(), opens_};
}

bool HostFiles::IsOpen(int handle) const {
  return std::find(open_.begin(), open_.end(), handle) != open_.end();
}

}  // namespace qb
