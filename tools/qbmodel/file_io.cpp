// Reading inputs whole and replacing outputs atomically, through the
// platform's never-blocking open and its shared atomic replacement.
#include "tools/qbmodel/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/files/atomic_replace.h"
#include "platform/host/files/regular_file.h"
#include "platform/host/files/stale_temporaries.h"

namespace qb::tool {

namespace {

// The folder of path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True when path leads to something other than a regular file or a
// directory (a device, a FIFO, /dev/stdout): such an output is written, not
// replaced.
bool IsStreamOutput(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Writes bytes to an open descriptor; false with error saying why.
bool WriteInto(int fd, const std::vector<uint8_t>& bytes, std::string& error) {
  if (WriteWhole(SystemReplaceCalls(), fd, bytes.data(), bytes.size())) return true;
  error = std::string("cannot write: ") + std::strerror(errno);
  return false;
}

// Writes bytes into a device or FIFO as they are; a path that has meanwhile
// become a regular file is left alone, since only a replacement may write one.
bool WriteDirectly(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
  if (!ok) error = "cannot write: Not a device or FIFO any more";
  ok = ok && WriteInto(fd, bytes, error);
  if (close(fd) != 0 && ok) {
    error = std::string("cannot write: ") + std::strerror(errno);
    ok = false;
  }
  return ok;
}

// True when path is a symbolic link to the very file that standard output
// writes (/dev/stdout redirected into a file): the bytes then go out through
// standard output, and no file is opened or replaced by its name.
bool IsOwnStandardOutput(const std::string& path) {
  struct stat link, st, out;
  return lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && stat(path.c_str(), &st) == 0 &&
         fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > kMaxInputSize) {
      error = "larger than " + std::to_string(kMaxInputSize >> 20) + " MiB";
      ok = false;
      break;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  close(fd);
  if (!ok) out.clear();
  return ok;
}

void SweepBeside(const std::string& path) {
  RemoveStaleTemporaries(FolderOf(path));
}

bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::string& error) {
  SweepBeside(path);
  if (IsStreamOutput(path)) return WriteDirectly(path, bytes, error);
  if (IsOwnStandardOutput(path)) return WriteInto(STDOUT_FILENO, bytes, error);
  return AtomicReplaceFile(path, bytes.data(), bytes.size(), error, LinkRule{LinkRule::Refuse});
}

}  // namespace qb::tool
