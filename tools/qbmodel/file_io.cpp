// Reading inputs whole and replacing outputs atomically, through the
// platform's never-blocking open and its shared atomic replacement.
#include "tools/qbmodel/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/atomic_replace.h"
#include "platform/host/regular_file.h"
#include "platform/host/stale_temporaries.h"

namespace qb::tool {

namespace {

// The folder of path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::string& error) {
  RemoveStaleTemporaries(FolderOf(path));
  return AtomicReplaceFile(path, bytes.data(), bytes.size(), error);
}

}  // namespace qb::tool
