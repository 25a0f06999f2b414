// Reading the terminal's terminfo entry once and keeping it.
#include "platform/host/terminal/terminfo_entry.h"

#include <curses.h>
#include <term.h>

namespace qb {

TerminfoEntry::~TerminfoEntry() {
  Release();
}

// setupterm makes the entry it reads the current one. With none current it
// reads a fresh one rather than taking over another's; on failure the one
// current before is current again (it belongs to whoever loaded it).
bool TerminfoEntry::Load(int fd) {
  if (entry_) return MakeCurrent();
  TERMINAL* previous = set_curterm(nullptr);
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK || cur_term == nullptr) {
    set_curterm(previous);
    return false;
  }
  entry_ = cur_term;
  return true;
}

bool TerminfoEntry::MakeCurrent() const {
  if (!entry_) return false;
  if (cur_term != entry_) set_curterm(entry_);
  return true;
}

void TerminfoEntry::Release() {
  if (!entry_) return;
  if (cur_term == entry_) set_curterm(nullptr);
  del_curterm(entry_);
  entry_ = nullptr;
}

}  // namespace qb
