// The display system: paints the text-mode screen on a real terminal
// (GB2312 characters as wide characters, box runs as line drawing, other
// bytes as code page 437 glyphs, PC colours), sending only the cells that
// differ from what the terminal shows. It sets the terminal up from its
// terminfo entry (modes, keypad transmit, alternate screen, hidden cursor),
// puts it back at the end, and writes each paint in one write. Rows 1-24
// need an 80 x 24 terminal; row 25 shows where the terminal has it.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host/display/glyph_bytes.h"
#include "platform/host/display/row_plan.h"
#include "platform/host/display/shown_grid.h"
#include "platform/host/display/terminal_caps.h"
#include "platform/host/display/terminal_look.h"
#include "platform/host/display/terminal_writer.h"
#include "platform/host/terminal/terminfo_entry.h"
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

  // Reads the terminfo entry and capabilities of the terminal on fd, once;
  // false when $TERM has no entry.
  bool LoadTerminal(int fd);
  // Why the terminal loaded cannot drive the screen (the end of a sentence),
  // or "" when it can.
  std::string DriveProblem() const;
  // Sets up the terminal behind out (its entry read now unless LoadTerminal
  // did); false when it cannot. Keys are read by the key reader, not from in.
  bool Start(FILE* out, FILE* in);
  // The terminal is back in the modes and on the screen it had at Start.
  void Stop();
  bool Active() const { return active_; }
  // Paints what changed since the last paint, places the cursor, writes it out.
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
  // Sounds the terminal bell with the next paint.
  void Bell();
  // Raw mode (no signal keys) or the terminal's normal signal keys.
  void SetRaw(bool rawMode);
  // Bytes that put the terminal's screen back (line drawing, attributes,
  // cursor, keypad, alternate screen), for the signal handlers.
  std::string ResetBytes() const;
  // Bytes that clear the terminal and home its cursor.
  std::string ClearBytes() const;

 private:
  // The glyph a paint puts at a column of a row, decoded once per paint.
  struct RowGlyphs;
  struct TextEntry;
  // The bytes of a glyph, through a small cache of the glyphs encoded since
  // the terminal was set up (a screen has few distinct ones).
  const GlyphText& TextOf(const CellGlyph& g);
  const GlyphText& EncodeText(TextEntry& e, const CellGlyph& g);
  static uint32_t TextKey(const CellGlyph& g) {
    return (static_cast<uint32_t>(g.code) << 1 | (g.width == 2 ? 1u : 0u)) + 1;
  }
  void TakeSize();
  void TakeOutputModes();
  void ClearAll(const TextScreen& screen);
  bool PlanRow(RowGlyphs& row, int first, int last, bool full);
  static int FirstMarked(const RowGlyphs& row);
  const Look& StartLook(RowGlyphs& row);
  void PaintRows(const TextScreen& screen, bool full);
  class PaintCosts;
  void MarkChanges(RowGlyphs& row, int from, int to, bool* mask) const;
  void PaintGlyph(RowGlyphs& row, int x);
  void PaintLastCell(RowGlyphs& row, int x);
  int ChangeCost(int a, int b);
  static int BackgroundOf(const Look& look);
  int RowUnits(RowGlyphs& row, RowUnit* units, int* tailAttr);
  int TailAttr(RowGlyphs& row, int x) const;
  int PaintRun(RowGlyphs& row, int x, int end, bool paint);
  bool SameGlyph(RowGlyphs& row, int a, int b);
  int RepeatCostAt(int y, int x, int count) const;
  int EntryPen(const RowUnit* units, int n) const;
  void PaintErase(RowGlyphs& row, const RowUnit* units, int n, const RowStep& step);
  void PaintSteps(RowGlyphs& row, RowUnit* units, int n, const RowPaint& paint,
                  const bool* allowed);
  int LookChanges(const RowUnit* units, int n) const;
  void PaintRow(RowGlyphs& row, int nextY, int nextX);
  bool SimpleChange(RowGlyphs& row);
  void PaintRowSimply(RowGlyphs& row);
  bool Reprint(RowGlyphs& row, int x);
  int PaintBlanks(RowGlyphs& row, int x, const bool* mask);
  int PaintRepeats(RowGlyphs& row, int x, const bool* mask);
  bool CanClearToEnd(int y, uint8_t attr) const;
  int TryLooksFirst(const RowUnit* units, int n, int pen, const PaintCosts& costs, int best,
                    int* look);
  bool SameBackground(int a, int b) const;
  const Look& BlankLook(uint8_t attr) const;
  void PlaceCursor(const TextScreen& screen);
  void ShowTooSmall();
  void PutText(const wchar_t* text);

  void SetModes(bool rawMode);

  TerminfoEntry terminfo_;
  bool capsLoaded_ = false;  // caps_ hold the capabilities of terminfo_
  bool active_ = false;      // between Start and Stop
  bool rawMode_ = false;     // the modes in force are the raw ones
  bool haveShellModes_ = false;
  termios shellModes_{};      // the modes at Start, put back at Stop
  bool valid_ = false;        // the terminal shows what shown_ holds
  bool tooSmall_ = false;     // the terminal is too small for the screens
  bool noticeShown_ = false;  // the size notice for the current size is on the terminal
  bool bell_ = false;         // a bell goes out with the next paint
  int outFd_ = -1;
  int rows_ = 0, columns_ = 0;  // the terminal's size
  TerminalCaps caps_;
  TerminalWriter writer_;
  GlyphEncoder encoder_;
  std::array<Look, 256> looks_{};
  ShownGrid shown_;
  // Per row, the attribute in which the terminal's columns past the screen's
  // last one are blank, or -1 when that is not known.
  int beyond_[kScreenRows];
  // The screen's cells as the last paint saw them: a glyph depends only on
  // its cell and the two beside it, so cells equal here need no decoding.
  TextCell painted_[kScreenRows][kScreenColumns];
  // The columns before a row's first change that its paint may start at
  // (writing them again instead of a move), and the looks tried first.
  static constexpr int kLeadColumns = 3, kMaxLooksFirst = 3;
  RowPlanner planner_;
  RowPaint paints_[4];
  // A row's glyphs for the planner, and a copy for a paint weighed after a
  // first one (kept here: filled afresh for every row).
  RowUnit rowUnits_[kMaxRowUnits], afterUnits_[kMaxRowUnits];
  // Recent look changes between attributes and their bytes.
  struct ChangeEntry {
    unsigned key = 0;  // from << 8 | to, plus one; 0 for none
    uint16_t cost = 0;
  };
  ChangeEntry changeCache_[256];
  // Glyphs' bytes, by character and width (see TextOf).
  struct TextEntry {
    uint32_t key = 0;  // TextKey, 0 for none
    GlyphText text;
  };
  static constexpr int kTextCacheBits = 9;
  TextEntry textCache_[1 << kTextCacheBits];
  // During a full paint, the attribute of the screen's commonest blank; -1
  // otherwise.
  int homeAttr_ = -1;
};

inline const GlyphText& HostDisplay::TextOf(const CellGlyph& g) {
  uint32_t key = TextKey(g);
  TextEntry& e = textCache_[(key * 2654435761u) >> (32 - kTextCacheBits)];
  return e.key == key ? e.text : EncodeText(e, g);
}

}  // namespace qb
