// Reading inputs whole and replacing outputs atomically.
#include "tools/qbmodel/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qb::tool {

namespace {

// "what: reason" for the current errno.
std::string Because(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// The reason for the current errno.
std::string Reason() {
  return std::strerror(errno);
}

// Writes every byte; false with errno set on an error.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// The folder of path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a replacement gets: the old file's, or what a new file would get.
mode_t ModeFor(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = Reason();
    return false;
  }
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Reason();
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

bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::string& error) {
  std::string temp = FolderOf(path) + "/.qbmodel-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Because("cannot create a temporary file beside it");
    return false;
  }
  bool ok =
      fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  if (!ok) error = Because("cannot write");
  if (close(fd) != 0 && ok) {
    error = Because("cannot write");
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    error = Because("cannot replace");
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace qb::tool
