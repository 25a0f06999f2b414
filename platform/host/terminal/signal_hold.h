// Holding the termination signals back while a file is being replaced.
#pragma once

#include <pthread.h>

#include <csignal>

namespace qb {

// Holds SIGTERM, SIGHUP, SIGINT and SIGQUIT back while a file is replaced, so
// that no signal ends the program between creating the temporary file and the
// rename; a signal that came meanwhile is delivered when the hold ends.
class SignalHold {
 public:
  SignalHold() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

}  // namespace qb
