// The display system: paints the text-mode screen on a real terminal with
// ncursesw (GB2312 characters as wide characters, box runs as line drawing,
// other bytes as code page 437 glyphs, PC colours), repainting only the
// cells that changed since the last paint. Rows 1-24 need an 80 x 24
// terminal; row 25 shows where the terminal has it.
#pragma once

#include <curses.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/textmode/cell_glyph.h"
#include "platform/textmode/text_screen.h"

namespace qb {

// The smallest terminal the screens fit: they use rows 1-24.
inline constexpr int kMinTerminalColumns = 80;
inline constexpr int kMinTerminalRows = 24;

class HostDisplay {
 public:
  HostDisplay() = default;
  ~HostDisplay();
  HostDisplay(const HostDisplay&) = delete;
  HostDisplay& operator=(const HostDisplay&) = delete;

  // Starts ncurses on the terminal behind the streams; false when it cannot.
  bool Start(FILE* out, FILE* in);
  // Ends ncurses; the terminal is back in the mode it had at Start.
  void Stop();
  bool Active() const { return screen_ != nullptr; }
  // Paints what changed since the last paint, places the cursor, refreshes.
  void Paint(const TextScreen& screen);
  // The next paint redraws everything (Ctrl-L).
  void Invalidate();
  // The terminal's size may have changed: take it, and redraw everything.
  void Resize();
  // Continued after a stop: the terminal modes, keypad mode, alternate
  // screen and cursor visibility put back, and everything redrawn.
  void Resume();
  // True while the terminal is too small and the size notice is shown.
  bool TooSmall() const { return tooSmall_; }
  // True when the terminal has an alternate screen that keeps the shell's.
  bool HasAlternateScreen() const;
  // Sounds the terminal bell at the next refresh.
  void Bell();
  // Raw mode (no signal keys) or the terminal's normal signal keys.
  void SetRaw(bool rawMode);
  // The window keys are read from.
  WINDOW* Window() const { return stdscr_; }
  // Bytes that put the terminal's screen back (attributes, cursor, keypad,
  // alternate screen), for the signal handlers.
  std::string ResetBytes() const;
  // Bytes that clear the terminal and home its cursor.
  std::string ClearBytes() const;

 private:
  void PaintCells(const TextScreen& screen);
  void PaintSpan(const TextScreen& screen, int y, int first, int last);
  void PlaceCursor(const TextScreen& screen);
  int AppendGlyph(const CellGlyph& g, uint8_t attr, cchar_t* run, int* count);
  cchar_t NarrowCell(char32_t code, uint8_t attr);
  const cchar_t& BlankIn(uint8_t attr);
  void ShowTooSmall();
  short PairFor(uint8_t attr);
  attr_t AttrsFor(uint8_t attr, short* pair);

  SCREEN* screen_ = nullptr;
  WINDOW* stdscr_ = nullptr;
  bool valid_ = false;     // the terminal shows what shadow_ holds
  bool tooSmall_ = false;  // the size notice is on the terminal
  bool colours_ = false;   // the terminal has colours
  bool colours16_ = false;
  int outFd_ = -1;
  int nextPair_ = 1;
  std::array<short, 256> pairs_{};
  // A blank cell in each attribute byte's look, made on first use.
  std::array<cchar_t, 256> blanks_{};
  std::array<bool, 256> haveBlank_{};
  TextCell shadow_[kScreenRows][kScreenColumns];
};

}  // namespace qb
