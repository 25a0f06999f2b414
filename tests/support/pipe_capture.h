// Everything a piece of code writes to a file descriptor, read back through a pipe.
#pragma once

#include <unistd.h>

#include <string>

namespace qbtest {

// Runs action(fd) with the writing end of a pipe, closes it, and returns what
// arrived; "pipe failed" when no pipe could be made.
template <typename Action>
std::string CapturedFromPipe(Action action) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  action(fds[1]);
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  return out;
}

}  // namespace qbtest
