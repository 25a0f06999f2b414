// Signal handling while the full screen is active: termination signals and
// crashes put the terminal back before the process ends; a stop (SIGTSTP)
// puts it back before the process stops (the wake-up on SIGCONT takes the
// full screen up again).
#pragma once

#include <termios.h>

#include <string>

namespace qb {

// Installs the handlers for SIGTERM, SIGHUP, SIGINT, the crash signals and SIGTSTP.
// They restore `saved` on ttyFd and write resetBytes to it, then let the
// signal take its default action.
void GuardTerminal(int ttyFd, const termios& saved, const std::string& resetBytes);
// Puts the previous handlers back.
void UnguardTerminal();
// Restores the terminal as the handlers would (for the end of input).
void RestoreGuardedTerminal();
// SIGPIPE is ignored: a closed output is reported by write() instead.
void IgnoreBrokenPipes();

}  // namespace qb
