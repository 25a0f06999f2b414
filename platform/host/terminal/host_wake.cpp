// Self-pipe wake-ups for SIGWINCH and SIGCONT.
#include "platform/host/terminal/host_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qb {

namespace {

// A signal handler sets a flag and writes a byte to a pipe, so a reader polling WakeFd wakes and
// collects the flags through TakeWakeEvents.
int gPipe[2] = {-1, -1};
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gResumed = 0;

// Records the signal and wakes the reader; async-signal-safe.
void OnWake(int sig) {
  int saved = errno;
  if (sig == SIGWINCH) gResized = 1;
  if (sig == SIGCONT) gResumed = 1;
  char b = 1;
  ssize_t ignored = write(gPipe[1], &b, 1);
  (void)ignored;
  errno = saved;
}

// Both ends non-blocking and closed on exec.
bool MakePipe() {
  if (pipe(gPipe) != 0) return false;
  // A full pipe must not block the handler's write, and an empty one must end the drain loop in
  // TakeWakeEvents.
  for (int fd : gPipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

void InstallWakeSignals() {
  // The pipe exists before the handlers that write to it; a repeated call changes nothing.
  if (gPipe[0] >= 0 || !MakePipe()) return;
  struct sigaction action {};
  action.sa_handler = OnWake;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  sigaction(SIGCONT, &action, nullptr);
}

int WakeFd() {
  return gPipe[0];
}

WakeEvents TakeWakeEvents() {
  WakeEvents e;
  if (gPipe[0] < 0) return e;
  char buffer[64];
  // Several signals collapse into one event; one landing after the drain but before the flags are
  // read leaves a byte, causing an extra wake-up.
  while (read(gPipe[0], buffer, sizeof buffer) > 0) {
  }
  e.resized = gResized != 0;
  e.resumed = gResumed != 0;
  gResized = 0;
  gResumed = 0;
  return e;
}

}  // namespace qb
