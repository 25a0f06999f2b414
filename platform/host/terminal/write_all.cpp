// Whole writes to a descriptor.
#include "platform/host/terminal/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qb {

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      // After a short write the rest is offered again: 4 of 10 bytes taken leaves 6.
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      // Each wait has its own second, so slow but moving output is never cut off by total time.
      if (poll(&p, 1, 1000) > 0) continue;
    }
    return;
  }
}

}  // namespace qb
