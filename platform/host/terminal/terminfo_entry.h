// The terminal's terminfo description, read once per start: the check that
// decides whether the full screen can start reads it, and the display, its
// capabilities and the key reader use that same entry from then on.
#pragma once

struct term;  // terminfo's TERMINAL

namespace qb {

class TerminfoEntry {
 public:
  TerminfoEntry() = default;
  ~TerminfoEntry();
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  // Reads $TERM's entry for the terminal on fd (once: a loaded entry is kept)
  // and makes it the one terminfo's look-ups read; false when $TERM has none.
  bool Load(int fd);
  // Makes the entry the current one again; false when none is loaded.
  bool MakeCurrent() const;
  // Frees the entry.
  void Release();

 private:
  term* entry_ = nullptr;
};

}  // namespace qb
