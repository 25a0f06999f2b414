// Removal of stale temporary files of our own pattern in one folder.
#include "platform/host/files/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/host/files/atomic_replace.h"

namespace qb {
namespace {

// Removes one entry of the folder dirFd if it is a regular file that no
// replacement holds locked. It is opened without following links and without
// blocking, and checked on the open descriptor, so a link, FIFO or directory
// put there under the same name is never touched.
void RemoveIfStale(int dirFd, const char* name) {
  int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat st;
  bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
  struct stat now;
  // Unlink only when the name still is the file checked (same device and inode).
  if (stale && fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
      now.st_ino == st.st_ino)
    unlinkat(dirFd, name, 0);
  close(fd);
}

// Sweeps the folder open on dirFd (which it takes over), and each of its
// immediate subfolders when deeper is set. A subfolder is opened without
// following a link, so a link to elsewhere is never swept.
void SweepFolder(int dirFd, bool deeper) {
  DIR* d = fdopendir(dirFd);
  if (d == nullptr) {
    close(dirFd);
    return;
  }
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (IsTemporaryName(name)) {
      RemoveIfStale(dirfd(d), e->d_name);
    } else if (deeper && name != "." && name != ".." &&
               (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN)) {
      int sub = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) SweepFolder(sub, false);
    }
  }
  closedir(d);
}

// Opens dir for a sweep ("." when empty); -1 when it cannot be read.
int OpenFolder(const std::string& dir) {
  return open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  size_t prefix = strlen(kTemporaryPrefix);
  return name.size() == prefix + kTemporarySuffixLength &&
         name.compare(0, prefix, kTemporaryPrefix) == 0;
}

void RemoveStaleTemporaries(const std::string& dir) {
  int fd = OpenFolder(dir);
  if (fd >= 0) SweepFolder(fd, false);
}

void RemoveStaleTemporariesBelow(const std::string& dir) {
  int fd = OpenFolder(dir);
  if (fd >= 0) SweepFolder(fd, true);
}

}  // namespace qb
