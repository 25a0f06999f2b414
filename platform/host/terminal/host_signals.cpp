// Termination and crash handlers that restore the terminal. The handlers use
// only async-signal-safe calls on data prepared before they are installed.
#include "platform/host/terminal/host_signals.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace qb {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                            SIGBUS,  SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kResetMax = 256;

volatile sig_atomic_t gActive = 0;
int gFd = -1;
termios gSaved;
char gReset[kResetMax];
size_t gResetLength = 0;
struct sigaction gPrevious[kSignalCount];
struct sigaction gPreviousStop;

// Puts back the terminal modes and screen; safe inside a signal handler.
void RestoreNow() {
  if (!gActive) return;
  gActive = 0;
  tcsetattr(gFd, TCSAFLUSH, &gSaved);
  size_t done = 0;
  while (done < gResetLength) {
    ssize_t n = write(gFd, gReset + done, gResetLength - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Restores the terminal, then ends the process with the signal's default action.
void OnSignal(int sig) {
  RestoreNow();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Installs OnStop for SIGTSTP, keeping the previous handler when asked.
void InstallStopHandler(struct sigaction* previous);

// Puts the shell's terminal back and stops; once continued the terminal is
// guarded again (the key reader's SIGCONT wake-up restores the full screen).
void OnStop(int) {
  int saved = errno;
  bool wasActive = gActive != 0;
  RestoreNow();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  InstallStopHandler(nullptr);
  if (wasActive) gActive = 1;
  errno = saved;
}

void InstallStopHandler(struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, previous);
}

}  // namespace

void GuardTerminal(int ttyFd, const termios& saved, const std::string& resetBytes) {
  gFd = ttyFd;
  gSaved = saved;
  gResetLength = std::min(resetBytes.size(), kResetMax);
  std::memcpy(gReset, resetBytes.data(), gResetLength);
  gActive = 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
  InstallStopHandler(&gPreviousStop);
}

void UnguardTerminal() {
  if (gFd < 0) return;
  gActive = 0;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  sigaction(SIGTSTP, &gPreviousStop, nullptr);
  gFd = -1;
}

void RestoreGuardedTerminal() {
  RestoreNow();
}

void IgnoreBrokenPipes() {
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace qb
