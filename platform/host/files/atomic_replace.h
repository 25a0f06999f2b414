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

// Writes all bytes to fd through the calls, retrying after interruptions;
// false with errno set on any error (a write that takes nothing is EIO).
bool WriteWhole(const ReplaceCalls& calls, int fd, const uint8_t* bytes, size_t count);

// What a replacement does when a symbolic link stands under the name. A
// replacement never writes through a link to a file nobody chose: in a folder
// others can write to, such a link would let them overwrite any file.
struct LinkRule {
  enum Kind : uint8_t {
    Refuse,          // fails with "cannot replace: Is a symbolic link"
    ReplaceLink,     // the link itself gives way to the new file; its target is untouched
    FollowToLoaded,  // the link's target is replaced only when it is the file given here
  } kind = Refuse;
  dev_t device = 0;  // FollowToLoaded: the file that was loaded
  ino_t inode = 0;
};

// The reason a failed replacement gives when its link led elsewhere.
inline constexpr char kLinkMoved[] = "the link no longer leads to the file that was loaded";

// Replaces path (or creates it) with bytes. An existing file keeps its mode
// (and its owner where allowed); a new one gets 0666 less the umask. A
// symbolic link under path is treated as links says. SIGTERM, SIGHUP, SIGINT
// and SIGQUIT are held until the rename is done. On failure the old file is
// as it was, no temporary file is left, and error says why ("what: reason").
bool AtomicReplaceFile(const std::string& path, const uint8_t* bytes, size_t count,
                       std::string& error, LinkRule links = {},
                       const ReplaceCalls& calls = SystemReplaceCalls());

// The reason of a replacement's error, without what was being done
// ("cannot write: No space left on device" gives "No space left on device").
std::string ReasonOf(const std::string& error);

}  // namespace qb
