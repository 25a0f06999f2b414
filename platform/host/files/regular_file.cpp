// Read-only opens that refuse anything but a regular file without blocking.
#include "platform/host/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qb {

// O_NONBLOCK makes the open of a FIFO without a writer return at once; fstat
// on the open descriptor then decides, so nothing can change between the
// check and the read. The flag stays set: Linux ignores it for regular files,
// and clearing it would cost two more system calls per file of a catalogue.
int OpenRegularFile(const std::string& path, std::string& reason) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = "Is a directory";
  } else if (!S_ISREG(st.st_mode)) {
    reason = "Not a regular file";
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

}  // namespace qb
