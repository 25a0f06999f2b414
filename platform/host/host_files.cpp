// DOS file services on Linux: case-insensitive names in one directory, 8.3
// find-first/find-next in byte order, DOS devices, atomic file replacement.
#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

namespace qb {
namespace {

// ASCII upper case; other bytes unchanged.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when both names are equal ignoring ASCII case.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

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

// The real name in dir that equals name ignoring case: an exact match first,
// else the first such name in byte order; empty when there is none.
std::string RealNameIn(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (!SameIgnoringCase(entry, name)) continue;
    if (entry == name) {
      best = entry;
      break;
    }
    if (best.empty() || entry < best) best = entry;
  }
  closedir(d);
  return best;
}

// Path of the parts under dir, each part under its real name when one exists.
std::string ResolvePath(const std::string& dir, const std::vector<std::string>& parts) {
  std::string path = dir;
  for (const std::string& part : parts) {
    std::string real = RealNameIn(path, part);
    path += "/" + (real.empty() ? part : real);
  }
  return path;
}

// True when any part of the name is a DOS device.
bool AnyDevice(const std::vector<std::string>& parts) {
  return std::any_of(parts.begin(), parts.end(), IsDosDeviceName);
}

// Holds SIGTERM, SIGHUP and SIGINT back while a file is replaced, so that no
// signal ends the program between creating the temporary file and the rename.
class SignalHold {
 public:
  SignalHold() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// Writes all bytes to fd; false on any error.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// The process umask (read without leaving it changed).
mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Flushes a directory's entries to disk (best effort: the rename is done).
void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes bytes into a new temporary file in dir and renames it over target,
// giving it mode (and owner, where allowed); the temporary file is removed on
// any failure, so target is either the old file or the complete new one.
bool WriteAndRename(const std::string& dir, const std::string& target, const uint8_t* bytes,
                    size_t count, mode_t mode, const struct stat* old) {
  std::string temp = dir + "/.qb-save-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  if (ok && old) {
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Keeping the owner needs privileges; the contents and mode still match.
    }
  }
  ok = ok && WriteAll(fd, bytes, count) && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncDirectory(dir);
  return true;
}

// The directory part of a path.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The 11-character FCB form of a name or pattern: 8 name and 3 extension
// characters, blank-padded, with '*' turned into '?' up to the end of its part.
std::string FcbForm(const std::string& s) {
  std::string out(11, ' ');
  size_t dot = s.find('.');
  std::string base = s.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  auto fill = [&out](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = Upper(part[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

// True for a byte DOS allows in a file name.
bool DosNameChar(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

}  // namespace

bool IsDosDeviceName(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  for (char& c : base) c = Upper(c);
  static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* name : kFixed)
    if (base == name) return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0))
    return base[3] >= '1' && base[3] <= '9';
  return false;
}

bool FitsDos83(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!DosNameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

bool DosPatternMatches(const std::string& pattern, const std::string& name) {
  std::string p = FcbForm(pattern);
  std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

HostFiles::HostFiles(std::string directory) : directory_(std::move(directory)) {
  if (directory_.empty()) directory_ = ".";
}

int HostFiles::OpenRead(const char* dosName) {
  auto parts = SplitDosName(dosName);
  if (!parts || AnyDevice(*parts)) return -1;
  std::string path = ResolvePath(directory_, *parts);
  // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

bool HostFiles::ReplaceFile(const char* dosName, const uint8_t* bytes, size_t count) {
  auto parts = SplitDosName(dosName);
  if (!parts || AnyDevice(*parts)) return false;
  std::string target = ResolvePath(directory_, *parts);
  struct stat st;
  bool exists = lstat(target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // Replace the file the link points to, so that the link stays a link.
    char* real = realpath(target.c_str(), nullptr);
    if (real == nullptr) return false;
    target = real;
    free(real);
    exists = stat(target.c_str(), &st) == 0;
  }
  if (exists && !S_ISREG(st.st_mode)) return false;
  SignalHold hold;
  mode_t mode = exists ? (st.st_mode & 07777) : (0644 & ~CurrentUmask());
  return WriteAndRename(DirectoryOf(target), target, bytes, count, mode, exists ? &st : nullptr);
}

bool HostFiles::FindFirst(const char* pattern, char foundName[13]) {
  found_.clear();
  nextFound_ = 0;
  std::string pat = pattern ? pattern : "";
  DIR* d = opendir(directory_.c_str());
  if (d == nullptr) return false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (!FitsDos83(name) || IsDosDeviceName(name) || !DosPatternMatches(pat, name)) continue;
    struct stat st;
    std::string path = directory_ + "/" + name;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found_.push_back(name);
  }
  closedir(d);
  std::sort(found_.begin(), found_.end());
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
  if (AnyDevice(*parts)) return false;
  struct stat st;
  std::string path = ResolvePath(directory_, *parts);
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool HostFiles::MakeDirectory(const char* dosName) {
  auto parts = SplitDosName(dosName);
  if (!parts || AnyDevice(*parts)) return false;
  std::string path = ResolvePath(directory_, *parts);
  return mkdir(path.c_str(), 0777) == 0;
}

bool HostFiles::IsOpen(int handle) const {
  return std::find(open_.begin(), open_.end(), handle) != open_.end();
}

}  // namespace qb
