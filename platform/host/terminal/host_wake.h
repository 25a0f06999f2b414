// The signals that wake the key reader: the window size changed (SIGWINCH)
// or the program was continued after a stop (SIGCONT). Their handlers only
// set a flag and write a byte to a pipe that the reader polls.
#pragma once

namespace qb {

struct WakeEvents {
  bool resized = false;
  bool resumed = false;
};

// Installs the handlers and the pipe (once; later calls do nothing).
void InstallWakeSignals();
// The pipe's read end, readable while an event is waiting.
int WakeFd();
// The events since the last call; empties the pipe.
WakeEvents TakeWakeEvents();

}  // namespace qb
