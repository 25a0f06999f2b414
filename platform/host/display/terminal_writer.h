// The bytes that bring the terminal from what it shows to what it should:
// cursor moves chosen by their length among the terminal's own moves, look
// changes that send only what differs, line drawing on and off, clears. It
// keeps what the terminal's cursor, look and character set are, collects
// one paint's bytes and writes them in one go.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/display/cursor_moves.h"
#include "platform/host/display/terminal_caps.h"
#include "platform/host/display/terminal_look.h"

namespace qb {

class TerminalWriter {
 public:
  // Starts on a terminal whose cursor, look and character set are unknown.
  void Begin(const TerminalCaps* caps, int rows, int columns);
  // The terminal's size changed (its cursor may have moved with it).
  void SetSize(int rows, int columns);
  // Nothing about the terminal's state is known any more (a stop, a resize).
  void Forget();
  // What the tty does to the output: feedKeepsColumn, it adds no carriage
  // return to a line feed; tabs, it sends tabs as they are (and the terminal
  // has its tab stops where its description says).
  void SetOutputModes(bool feedKeepsColumn, bool tabs);

  bool CursorKnown() const { return row_ >= 0; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  const Look& CurrentLook() const { return look_; }
  bool LookKnown() const { return lookKnown_; }
  bool AcsOn() const { return acsKnown_ && acs_; }

  // Bytes a move to (y, x) would take (0 when the cursor is there).
  int MoveCost(int y, int x) const;
  // Moves the cursor to 0-based (y, x) by the shortest sequence.
  void MoveTo(int y, int x);
  // Bytes a change to the look would take (0 when it is the current one).
  int LookCost(const Look& look) const;
  // Bytes a change from one look to another would take.
  int LookCostBetween(const Look& from, const Look& want) const;
  // Changes the look, sending only what differs.
  void SetLook(const Look& look);
  // Switches the line-drawing set on or off.
  void SetAcs(bool on);
  // Bytes a move from (fromY, fromX) to (y, x) would take.
  int MoveCostFrom(int fromY, int fromX, int y, int x) const;
  // Bytes of characters that take `columns` cells at the cursor.
  void Put(const char* bytes, size_t count, int columns);
  // Sets the scroll region to the whole terminal where it may be another,
  // so that moves may use line feeds.
  void ResetScrollRegion();
  // Clears the screen in the current look (or the default, without bce); the cursor goes home.
  void ClearScreen();
  // Clears from the cursor to the end of its line; false when the terminal cannot.
  bool ClearToLineEnd();
  // Erases count cells from the cursor, which stays; false when the terminal cannot.
  bool EraseCells(int count);
  // Bytes ech would take for count cells (0 when the terminal has none).
  int EraseCost(int count) const;
  // Bytes that repeat the character just written count more times (0 when
  // the terminal cannot).
  int RepeatCost(int count) const;
  // Repeats the character just written count more times; false when the
  // terminal cannot. Only for a one-column character, right after it.
  bool Repeat(int count);
  // Inserts one blank at the cursor, pushing the rest of its line right; false
  // when the terminal cannot.
  bool InsertBlank();
  bool CanInsert() const { return !caps_->ich1.empty() || caps_->ich.Present(); }
  // The cursor was hidden by other means (the terminal's set-up).
  void NoteCursorHidden() { cursorShown_ = 0; }
  // Shows or hides the cursor (sent only when it changes).
  void ShowCursor(bool shown);
  // The look back to the terminal's default, the line-drawing set off.
  void ResetLook();
  // Sounds the bell.
  void Bell();
  // Writes the collected bytes to fd.
  void Flush(int fd);

 private:
  void AppendColour(std::string& out, bool foreground, int pcColour) const;
  std::string LookChange(const Look& now, bool known, const Look& want, bool* reset) const;
  int FormatRepeat(char* buf, int count) const;
  void SetLineFeeds(bool on);

  const TerminalCaps* caps_ = nullptr;
  std::string out_;
  int rows_ = 0, columns_ = 0;
  int row_ = -1, column_ = -1;  // -1: unknown
  Look look_;
  bool lookKnown_ = false;
  bool acs_ = false, acsKnown_ = false;
  int cursorShown_ = -1;          // -1: unknown
  bool lineFeeds_ = false;        // a line feed moves down a line: no scroll region in the way
  bool feedKeepsColumn_ = false;  // ... and the tty adds no carriage return to it
  bool tabs_ = false;             // the tty sends tabs as they are
  CursorMoves moves_;
  // setaf/setab (or setf/setb) of each PC colour, formatted on first use.
  mutable std::string colourBytes_[2][16];
  mutable bool haveColour_[2][16] = {};
  bool canRepeat_ = false;  // rep writes its character, then a repeat of the one before
  // Bytes of ech and of rep's repeat part per count, formatted on first use (-1: not yet).
  static constexpr int kCostTable = 128;
  mutable int16_t eraseCost_[kCostTable], repeatCost_[kCostTable];
};

}  // namespace qb
