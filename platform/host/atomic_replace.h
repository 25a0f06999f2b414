// Replacing a file atomically: a temporary file in the same folder is written,
// synced and renamed over the old one, so a reader or a crash only ever finds
// the old file or the complete new one. Shared by both programs and qbmodel.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qb {

// Names of the temporary files: this prefix and six characters from mkostemp.
inline constexpr char kTemporaryPrefix[] = ".qb-save-";
inline constexpr size_t kTemporarySuffixLength = 6;

// The file-system calls a replacement makes, so that a test can trace or fail them.
struct ReplaceCalls {
  int (*makeTemporary)(char* pathTemplate);  // mkostemp with close-on-exec
  int (*changeMode)(int fd, mode_t mode);
  int (*changeOwner)(int fd, uid_t uid, gid_t gid);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*openDirectory)(const char* path);  // read-only, for syncing its entries
};

// The calls into the real file system.
const ReplaceCalls& SystemReplaceCalls();

// Replaces path (or creates it) with bytes. An existing file keeps its mode
// (and its owner where allowed); a new one gets 0666 less the umask. A
// symbolic link stays a link: the file it points to is replaced. SIGTERM,
// SIGHUP, SIGINT and SIGQUIT are held until the rename is done. On failure
// the old file is as it was, no temporary file is left, and error says why.
bool AtomicReplaceFile(const std::string& path, const uint8_t* bytes, size_t count,
                       std::string& error, const ReplaceCalls& calls = SystemReplaceCalls());

}  // namespace qb
