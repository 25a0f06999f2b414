// The cheapest way found to paint one row's glyphs: a shortest path over the
// row's glyphs, left to right, from the cursor and look the terminal has.
// At each glyph the paint may move on over glyphs that need nothing, write
// the glyph (again, where that bridges a gap for less than a move), repeat
// the one-column glyph just written over the same glyphs after it, or erase
// from there (a number of cells, or to the line's end) in the background of
// a blank to come, also over text that is then written afresh. The display
// weighs each step through RowCosts and carries out the steps found.
#pragma once

#include <cstdint>

namespace qb {

// One glyph of the row as the planner sees it, or a run of glyphs that are
// written together (all to be written, one look, all blanks or all text).
struct RowUnit {
  int16_t x = 0;            // its first column
  uint8_t width = 1;        // columns it takes
  uint8_t attr = 0;         // the attribute it is written in
  uint16_t bytes = 1;       // bytes its text takes
  bool blank = false;       // it shows as an empty cell
  bool must = false;        // the terminal shows something else there
  bool repeatable = false;  // a one-column glyph a repeat can write again
  uint8_t background = 0;   // what a blank in its look shows (equal: blanks look the same)
  char32_t code = 0;        // its character (repeats need the same one)
};

// A pen: an attribute byte's look, or the look the terminal has at the start.
inline constexpr int kEntryPen = 256;

// What the steps cost on this terminal, from where the paint stands.
class RowCosts {
 public:
  virtual ~RowCosts() = default;
  // A move from where the row's paint starts to column x.
  virtual int Enter(int x) = 0;
  // A move along the row.
  virtual int Across(int from, int to) = 0;
  // A change from pen to attr's look (0 when they are the same).
  virtual int Change(int pen, int attr) = 0;
  // What a blank in pen's look shows, as RowUnit::background; -1 when
  // that is not known.
  virtual int Background(int pen) = 0;
  // Erasing count cells in attr's look; 0 when the terminal cannot.
  virtual int Erase(int attr, int count) = 0;
  // Clearing from column x to the line's end in attr's look; 0 when that
  // cannot leave the row showing the screen.
  virtual int ClearToEnd(int attr, int x) = 0;
  // Repeating the glyph just written at column x count more times; 0 when
  // the terminal cannot.
  virtual int Repeat(int x, int count) = 0;
  // What the paint that follows costs from column x (known: false when the
  // cursor's place is unknown there).
  virtual int Leave(int x, bool known) = 0;
};

// One step of a row's paint.
enum class RowOp : uint8_t { kMove, kWrite, kRepeat, kErase, kClearToEnd };
struct RowStep {
  RowOp op;
  uint8_t unit;        // the glyph it starts at (kMove: the one moved to)
  uint8_t count;       // kRepeat: glyphs repeated; kErase: the glyph the erase ends before
  int16_t pen;         // kErase, kClearToEnd: the pen erased in
  int16_t background;  // ... and what its blanks show (RowUnit::background)
};

// A row's paint: its steps, their cost and the pen and column it ends with.
struct RowPaint {
  static constexpr int kMaxSteps = 256;
  RowStep steps[kMaxSteps];
  int count = 0;
  int cost = 0;  // bytes of the steps
  int pen = kEntryPen;
  int endX = -1;  // the cursor's column after it, -1 when unknown
};

inline constexpr int kMaxRowUnits = 80;

// The planner, with its tables: one per display, reused for every row.
class RowPlanner {
 public:
  // Plans the paint of units[0..n) from pen. allowed: per glyph, whether
  // this paint must write it when it differs (nullptr: all); the others may
  // be left for a later paint. False when nothing needs writing.
  bool Plan(const RowUnit* units, int n, int pen, const bool* allowed, RowCosts& costs,
            RowPaint* out);
  // Marks in units the glyphs a paint leaves right (written, or erased
  // where they are blanks of the erase's background) as needing nothing.
  static void Apply(const RowPaint& paint, RowUnit* units, int n);

 private:
  static constexpr int kStates = 12;
  // (No member initializers: the table of them is written before it is
  // read, and is not cleared for every row; Start makes the first.)
  struct State {
    int cost;
    int16_t pen;
    int16_t erasePen;  // the pen of the erase the paint is inside, -1 for none
    uint8_t eraseEnd;  // the glyph that erase ends before
    bool fresh;        // made by an erase at this glyph
    int16_t fromUnit;  // where it came from: -1 for the start
    int8_t fromState;
    RowOp op;       // how (kRepeat: a write and a repeat)
    uint8_t count;  // kRepeat: glyphs repeated; kErase: its end
  };
  int Shade(int pen) const { return pen == kEntryPen ? entryShade_ : shade_[pen]; }
  bool Blank(int v, int pen) const { return units_[v].blank && units_[v].background == Shade(pen); }
  void Prepare();
  bool Ok(int v, const State& s) const;
  bool EraseStart(int u) const;
  int Reprint(int from, int to) const;
  int NextMust(int u, const State& s) const;
  void Offer(int u, State s);
  void Erases(int u, int k);
  void Write(int u, int k, int must);
  void Leave(int u, int k);
  void Expand(int u, int k);
  void Start(int j, int pen);
  int EndOf(int unit) const;
  void Steps(RowPaint* out) const;

  const RowUnit* units_ = nullptr;
  int n_ = 0;
  const bool* allowed_ = nullptr;
  RowCosts* costs_ = nullptr;
  State states_[kMaxRowUnits + 1][kStates];
  int counts_[kMaxRowUnits + 1] = {};
  int next_[kMaxRowUnits + 1] = {};       // the first glyph from here on that must be written
  int nextBlank_[kMaxRowUnits + 1] = {};  // ... that must be written and is a blank
  int anyBlank_[kMaxRowUnits + 1] = {};   // the first blank from here on
  int nextText_[kMaxRowUnits + 1] = {};   // the first glyph not blank this paint writes
  int blankRun_[kMaxRowUnits] = {};       // the end of the run of blanks of one background here
  int sameRun_[kMaxRowUnits] = {};        // the last glyph of the run a repeat from here can write
  int lastMust_[kMaxRowUnits] = {};       // the last in that run that must be written, -1 for none
  int bytes_[kMaxRowUnits + 1] = {};      // bytes of the glyphs from here to the next to write
  int shade_[kEntryPen] = {};             // backgrounds of the row's attributes
  int entryShade_ = -1;
  int bestTotal_ = 0, bestUnit_ = -1, bestState_ = 0;
};

}  // namespace qb
