// Atomic replacement of a file through a synced temporary file and a rename.
#include "platform/host/files/atomic_replace.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/terminal/signal_hold.h"

namespace qb {
namespace {

// mkostemp with close-on-exec.
int MakeTemporary(char* pathTemplate) {
  return mkostemp(pathTemplate, O_CLOEXEC);
}

// A directory opened read-only so that its entries can be synced.
int OpenDirectory(const char* path) {
  return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// "what: reason" for the current errno.
std::string Because(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// The folder of a path ("." for a bare name, "/" for a name at the root).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets: 0666 less the umask, as creat() would give it.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a symbolic link at path leads to, replaced only when the rule
// allows it; false with error otherwise.
bool FollowLink(const std::string& path, LinkRule links, std::string& target, struct stat* old,
                bool& exists, std::string& error) {
  if (links.kind == LinkRule::Refuse) {
    error = "cannot replace: Is a symbolic link";
    return false;
  }
  if (links.kind == LinkRule::ReplaceLink) {
    exists = false;  // the new file is a file of its own, not the link's target
    return true;
  }
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    error = Because("cannot replace");
    return false;
  }
  target = real;
  free(real);
  // The resolved path holds no link, so lstat sees the very file renamed over.
  exists = lstat(target.c_str(), old) == 0;
  if (!exists || old->st_dev != links.device || old->st_ino != links.inode) {
    error = std::string("cannot replace: ") + kLinkMoved;
    return false;
  }
  return true;
}

// The file a replacement of path writes: path itself, or the target of a
// symbolic link at path where the rule follows it. *old receives its status
// when it exists; false with error when it cannot be replaced (a link the
// rule refuses, a directory, a device).
bool TargetOf(const std::string& path, LinkRule links, std::string& target, struct stat* old,
              bool& exists, std::string& error) {
  target = path;
  exists = lstat(path.c_str(), old) == 0;
  if (exists && S_ISLNK(old->st_mode) && !FollowLink(path, links, target, old, exists, error))
    return false;
  if (exists && !S_ISREG(old->st_mode)) {
    error = S_ISDIR(old->st_mode) ? "cannot replace: Is a directory"
                                  : "cannot replace: Not a regular file";
    return false;
  }
  return true;
}

// Syncs a folder's entries so that the rename survives a crash; best effort,
// since the file is already replaced by then.
void SyncFolder(const ReplaceCalls& calls, const std::string& folder) {
  int fd = calls.openDirectory(folder.c_str());
  if (fd < 0) return;
  calls.sync(fd);
  calls.close(fd);
}

}  // namespace

bool WriteWhole(const ReplaceCalls& calls, int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = calls.write(fd, bytes, count);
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

const ReplaceCalls& SystemReplaceCalls() {
  static const ReplaceCalls kSystem = {MakeTemporary, fchmod, fchown, write,        fsync,
                                       close,         rename, unlink, OpenDirectory};
  return kSystem;
}

bool AtomicReplaceFile(const std::string& path, const uint8_t* bytes, size_t count,
                       std::string& error, LinkRule links, const ReplaceCalls& calls) {
  std::string target;
  struct stat old;
  bool exists = false;
  if (!TargetOf(path, links, target, &old, exists, error)) return false;
  std::string folder = FolderOf(target);
  SignalHold hold;
  std::string temp = folder + "/" + kTemporaryPrefix + std::string(kTemporarySuffixLength, 'X');
  int fd = calls.makeTemporary(temp.data());
  if (fd < 0) {
    error = Because("cannot create a temporary file beside it");
    return false;
  }
  // The lock tells a stale-file sweep of another process that this file is in use.
  flock(fd, LOCK_EX | LOCK_NB);
  bool ok = calls.changeMode(fd, exists ? (old.st_mode & 07777) : NewFileMode()) == 0;
  // Keeping the owner needs privileges; contents and mode match without it.
  if (ok && exists && calls.changeOwner(fd, old.st_uid, old.st_gid) != 0) errno = 0;
  ok = ok && WriteWhole(calls, fd, bytes, count) && calls.sync(fd) == 0;
  if (!ok) error = Because("cannot write");
  if (calls.close(fd) != 0 && ok) {
    error = Because("cannot write");
    ok = false;
  }
  if (ok && calls.rename(temp.c_str(), target.c_str()) != 0) {
    error = Because("cannot replace");
    ok = false;
  }
  if (!ok) {
    calls.unlink(temp.c_str());
    return false;
  }
  SyncFolder(calls, folder);
  return true;
}

std::string ReasonOf(const std::string& error) {
  size_t colon = error.find(": ");
  return colon == std::string::npos ? error : error.substr(colon + 2);
}

}  // namespace qb
