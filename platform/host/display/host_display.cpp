// Painting the text-mode screen on the terminal: per row, the cells whose
// glyph differs from what the terminal shows, written with the shortest
// moves, blanks cleared where clearing is shorter, one write per paint.
// Cells are addressed (x, y), column first, as everywhere in our code; only
// the calls into the terminal writer take (y, x), the order of the terminal's
// own cursor-move string.
#include "platform/host/display/host_display.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <vector>

#include "platform/host/terminal/host_wake.h"
#include "platform/host/terminal/terminal_modes.h"
#include "platform/host/terminal/write_all.h"

namespace qb {

namespace {

// The longest gap of unchanged cells worth writing again instead of a move.
constexpr int kMaxReprint = 8;
// The most stretches and columns a row's change may have to be painted
// without the planner.
constexpr int kSimpleStretches = 3, kSimpleColumns = 20;

// True for a glyph that rep may repeat: printable ASCII only. Terminals
// that take xterm's entry but repeat only ASCII (tmux among them) would
// leave the rest of a repeated box-drawing rule unwritten.
bool Repeatable(const CellGlyph& g) {
  return g.width == 1 && g.code >= U' ' && g.code <= U'~';
}

// True for a glyph that shows as an empty cell.
bool IsBlank(const CellGlyph& g) {
  return g.width == 1 && g.code == U' ';
}

// True for a cell that shows as a blank whatever its neighbours are.
bool IsBlankCell(const TextCell& c) {
  if (c.show == kShowBlank) return true;
  if (c.show == kShowLead || c.show == kShowTrail) return false;
  return c.ch == ' ' || c.ch == 0x00 || c.ch == 0xFF;
}

}  // namespace

// One row's glyphs and attributes, decoded on first use during a paint.
struct HostDisplay::RowGlyphs {
  RowGlyphs(const TextScreen& s, int row) : screen(s), y(row) {}
  const TextScreen& screen;
  int y;
  CellGlyph glyph[kScreenColumns];
  uint8_t attr[kScreenColumns];
  bool have[kScreenColumns] = {};
  bool mask[kScreenColumns] = {};  // the columns this paint writes

  // The glyph at column x (a two-column glyph's attribute is its first cell's).
  const CellGlyph& At(int x) {
    if (!have[x]) {
      glyph[x] = GlyphAt(screen, x, y);
      attr[x] = screen.CellAt(x, y).attr;
      have[x] = true;
    }
    return glyph[x];
  }
};

// The bytes of a glyph missing from the cache of TextOf, encoded and kept.
const GlyphText& HostDisplay::EncodeText(TextEntry& e, const CellGlyph& g) {
  e.text = g.width == 2 ? encoder_.Wide(g.code) : encoder_.Narrow(g.code);
  e.key = TextKey(g);
  return e.text;
}

HostDisplay::~HostDisplay() {
  Stop();
}

bool HostDisplay::LoadTerminal(int fd) {
  if (!terminfo_.Load(fd)) return false;
  if (!capsLoaded_) ReadTerminalCaps(caps_);
  capsLoaded_ = true;
  return true;
}

std::string HostDisplay::DriveProblem() const {
  return capsLoaded_ ? TerminalDriveProblem(caps_) : "has no terminfo entry";
}

// The modes first, then the terminal in a known state: the line-drawing set
// made available (smacs selects it), the alternate screen, no attributes, no
// insert mode, the wrap at the margin as terminfo says, keypad transmit and
// eight-bit input, the cursor hidden. The wake signals
// come first so that a resize during the set-up is not missed.
bool HostDisplay::Start(FILE* out, FILE* /*in*/) {
  if (active_) return true;
  InstallWakeSignals();
  outFd_ = fileno(out);
  if (!LoadTerminal(outFd_)) return false;
  haveShellModes_ = tcgetattr(outFd_, &shellModes_) == 0;
  active_ = true;
  SetModes(false);
  std::string margins = caps_.smam.empty() || caps_.rmam.empty() ? std::string()
                        : caps_.autoMargin                       ? caps_.smam
                                                                 : caps_.rmam;
  WriteAll(outFd_, caps_.enacs + caps_.smcup + caps_.sgr0 + caps_.rmir + margins + caps_.smkx +
                       caps_.smm + caps_.civis);
  encoder_.Begin(&caps_);
  for (TextEntry& e : textCache_) e.key = 0;
  for (int a = 0; a < 256; ++a) looks_[a] = LookOf(static_cast<uint8_t>(a), caps_);
  writer_.Begin(&caps_, kMinTerminalRows, kMinTerminalColumns);
  writer_.NoteCursorHidden();
  TakeSize();
  valid_ = false;
  tooSmall_ = false;
  noticeShown_ = false;
  bell_ = false;
  for (int& attr : beyond_) attr = -1;
  return true;
}

// The look is put back first, then the attributes, the cursor, keypad mode
// and the shell's screen, then the modes the terminal had at Start.
void HostDisplay::Stop() {
  if (!active_) return;
  writer_.ResetLook();
  writer_.Flush(outFd_);
  WriteAll(outFd_, caps_.sgr0 + caps_.cnorm + caps_.rmkx + caps_.rmcup);
  if (haveShellModes_) tcsetattr(outFd_, TCSADRAIN, &shellModes_);
  active_ = false;
}

// The shell's modes with the full screen's changes, raw or not.
void HostDisplay::SetModes(bool rawMode) {
  rawMode_ = rawMode;
  if (!haveShellModes_) return;
  termios modes = FullScreenModes(shellModes_, rawMode);
  tcsetattr(outFd_, TCSADRAIN, &modes);
}

void HostDisplay::Invalidate() {
  valid_ = false;
  noticeShown_ = false;
}

// The window size from the terminal itself, which our SIGWINCH handler
// reports.
void HostDisplay::TakeSize() {
  winsize size{};
  if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = kMinTerminalRows;
    columns_ = kMinTerminalColumns;
  }
  writer_.SetSize(rows_, columns_);
}

void HostDisplay::Resize() {
  if (!active_) return;
  TakeSize();
  Invalidate();
}

// The modes in force before the stop come back; the shell may have left the
// normal screen, keypad off and the cursor shown.
void HostDisplay::Resume() {
  if (!active_) return;
  SetModes(rawMode_);
  WriteAll(outFd_, caps_.smcup + caps_.smkx);
  writer_.Forget();
  Resize();
}

bool HostDisplay::HasAlternateScreen() const {
  return !caps_.smcup.empty() && !caps_.rmcup.empty();
}

void HostDisplay::Bell() {
  if (active_) bell_ = true;
}

// Raw mode keeps Ctrl-C and friends as characters; otherwise they are signals.
void HostDisplay::SetRaw(bool rawMode) {
  if (active_) SetModes(rawMode);
}

// The line-drawing set is switched off first: the paint may have left it on,
// and sgr0 does not end it on every terminal.
std::string HostDisplay::ResetBytes() const {
  return caps_.rmacs + caps_.sgr0 + caps_.cnorm + caps_.rmkx + caps_.rmcup;
}

std::string HostDisplay::ClearBytes() const {
  return caps_.clear;
}

// What the tty does to line feeds and tabs on their way to the terminal:
// a line feed keeps its column unless the tty adds a carriage return, and a
// tab moves to the next stop unless the tty sends spaces in its place.
void HostDisplay::TakeOutputModes() {
  termios modes{};
  bool feedKeepsColumn = false, tabs = false;
  if (tcgetattr(outFd_, &modes) == 0) {
    bool post = (modes.c_oflag & OPOST) != 0;
    feedKeepsColumn = !post || (modes.c_oflag & ONLCR) == 0;
    tabs = !post || (modes.c_oflag & TABDLY) != TAB3;
  }
  writer_.SetOutputModes(feedKeepsColumn, tabs);
}

// Clears the terminal for a full paint, in the look of the screen's most
// common blank where clearing fills with it, so that those cells need no bytes.
void HostDisplay::ClearAll(const TextScreen& screen) {
  int counts[256] = {};
  int rows = std::min(kScreenRows, rows_);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < kScreenColumns; ++x)
      if (IsBlankCell(screen.At(x, y))) ++counts[screen.At(x, y).attr];
  int best = 0x07;
  for (int a = 0; a < 256; ++a)
    if (counts[a] > counts[best]) best = a;
  const Look& look = looks_[best];
  homeAttr_ = best;
  TakeOutputModes();
  for (ChangeEntry& e : changeCache_) e = ChangeEntry{};
  writer_.ResetScrollRegion();
  if (caps_.backColourErase || look.IsDefault()) {
    writer_.SetLook(look);
    writer_.ClearScreen();
    shown_.Blank(static_cast<uint8_t>(best));
    for (int& attr : beyond_) attr = best;
  } else {
    writer_.SetLook(Look{});
    writer_.ClearScreen();
    shown_.Forget();
    for (int& attr : beyond_) attr = -1;
  }
}

// Marks the columns whose glyph must be written: those that differ from the
// terminal, the whole of every glyph they belong to, and the other half of a
// two-column character on the terminal that writing them would break.
void HostDisplay::MarkChanges(RowGlyphs& row, int from, int to, bool* mask) const {
  const ShownCell* shown = shown_.cells[row.y];
  int lo = kScreenColumns, hi = -1;
  for (int x = from; x <= to; ++x) {
    const CellGlyph& g = row.At(x);
    bool sameBlank = IsBlank(g) && shown[x].code == U' ' && shown[x].width == 1 &&
                     SameBackground(shown[x].attr, row.attr[x]);
    bool differs = g.width == 0
                       ? shown[x].width != 0
                       : !sameBlank && (shown[x].code != g.code || shown[x].width != g.width ||
                                        shown[x].attr != row.attr[x]);
    if (!differs) continue;
    mask[x] = true;
    if (hi < 0) lo = x;  // the columns go left to right
    hi = x;
  }
  for (bool grew = hi >= 0; grew;) {
    grew = false;
    auto mark = [&](int c) {
      if (c < 0 || c >= kScreenColumns || mask[c]) return;
      mask[c] = true;
      lo = std::min(lo, c);
      hi = std::max(hi, c);
      grew = true;
    };
    for (int x = lo; x <= hi; ++x) {
      // A one-column glyph over a one-column cell breaks nothing beside it.
      if (!mask[x] || (row.At(x).width == 1 && shown[x].width == 1)) continue;
      int start = row.At(x).width == 0 && x > 0 ? x - 1 : x;
      int end = start + (row.At(start).width == 2 ? 1 : 0);
      mark(start);
      mark(end);
      if (shown[start].width == 0) mark(start - 1);
      if (shown[end].width == 2) mark(end + 1);
    }
  }
}

// Writes one glyph at its column (the cursor moves there first) and notes it
// as shown.
void HostDisplay::PaintGlyph(RowGlyphs& row, int x) {
  const CellGlyph& g = row.At(x);
  int y = row.y;
  if (caps_.autoMargin && !caps_.eatNewline && y == rows_ - 1 && x + g.width >= columns_) {
    PaintLastCell(row, x);
    return;
  }
  const GlyphText& t = TextOf(g);
  writer_.MoveTo(y, x);
  writer_.SetLook(IsBlank(g) ? BlankLook(row.attr[x]) : looks_[row.attr[x]]);
  if (!caps_.smacs.empty()) writer_.SetAcs(t.acs);
  writer_.Put(t.bytes, t.length, t.span);
  // A GB2312 character always takes two cells, but some (curly quotes,
  // Greek, Cyrillic) are one column wide on the terminal: the second cell is
  // blanked so that nothing drawn there before stays visible.
  if (g.width == 2 && t.span == 1) writer_.Put(" ", 1, 1);
  shown_.Place(x, y, g.code, g.width == 2 ? 2 : 1, row.attr[x]);
}

// The bottom-right cell of a terminal that scrolls as soon as it is written:
// its glyph is written one column early and pushed into place by inserting a
// blank before it, and the glyph before it is written again over that blank.
// Without an insert (or for a two-column glyph there) the cell stays as it is.
void HostDisplay::PaintLastCell(RowGlyphs& row, int x) {
  const CellGlyph& g = row.At(x);
  int y = row.y;
  if (g.width != 1 || x < 1 || !writer_.CanInsert()) return;
  int before = row.At(x - 1).width == 0 ? x - 2 : x - 1;
  if (before < 0) return;
  GlyphText last = encoder_.Narrow(g.code);
  writer_.MoveTo(y, x - 1);
  writer_.SetLook(looks_[row.attr[x]]);
  if (!caps_.smacs.empty()) writer_.SetAcs(last.acs);
  writer_.Put(last.bytes, last.length, 1);
  writer_.MoveTo(y, x - 1);
  writer_.InsertBlank();
  shown_.PushedIn(x, y, g.code, row.attr[x]);
  PaintGlyph(row, before);
}

// True when blanks in attributes a and b look the same: their background
// (or, without colours, reverse) is the same; the foreground shows nowhere.
bool HostDisplay::SameBackground(int a, int b) const {
  const Look &p = looks_[a & 0xFF], &q = looks_[b & 0xFF];
  return p.bg == q.bg && p.reverse == q.reverse;
}

// The look to write or clear a blank of attr in: the terminal's own when
// its background is the blank's, which saves a change of foreground.
const Look& HostDisplay::BlankLook(uint8_t attr) const {
  const Look& want = looks_[attr];
  const Look& now = writer_.CurrentLook();
  bool same = writer_.LookKnown() && now.bg == want.bg && now.reverse == want.reverse;
  return same ? now : want;
}

// Marks the glyphs of a row's span that must be written; false when none.
// Only columns whose cell or a neighbour's changed since the last paint are
// decoded.
bool HostDisplay::PlanRow(RowGlyphs& row, int first, int last, bool full) {
  const TextCell* cells = row.screen.Row(row.y);
  TextCell* painted = painted_[row.y];
  int from = kScreenColumns, to = -1;
  for (int x = first; x <= last; ++x) {
    if (!full && cells[x] == painted[x]) continue;
    painted[x] = cells[x];
    if (to < 0) from = x;  // the columns go left to right
    to = x;
  }
  if (to < 0) return false;
  // A changed cell can change the glyph of its neighbours (a character's halves).
  MarkChanges(row, std::max(0, from - 1), std::min(kScreenColumns - 1, to + 1), row.mask);
  return std::find(row.mask, row.mask + kScreenColumns, true) != row.mask + kScreenColumns;
}

// The first column a row's paint writes (the last column when it writes
// none, so that the result always indexes the row).
int HostDisplay::FirstMarked(const RowGlyphs& row) {
  int x = 0;
  while (x < kScreenColumns - 1 && !row.mask[x]) ++x;
  return x;
}

// The look a row's paint starts in: that of its first changed glyph.
const Look& HostDisplay::StartLook(RowGlyphs& row) {
  int x = FirstMarked(row);
  if (row.At(x).width == 0 && x > 0) --x;
  return looks_[row.attr[x]];
}

// Writes the unchanged glyphs between the cursor and column x again when
// that is shorter than moving over them; false when it is not. They must all
// be in the look the cursor has or all in the look column x needs, so that
// writing them costs no look change of its own.
bool HostDisplay::Reprint(RowGlyphs& row, int x) {
  if (!writer_.CursorKnown() || writer_.Row() != row.y || !writer_.LookKnown()) return false;
  int from = writer_.Column();
  if (from >= x || x - from > kMaxReprint) return false;
  const Look& target = looks_[row.attr[x]];
  bool inCurrent = true, inTarget = true;
  int budget = writer_.MoveCost(row.y, x);
  int cost = 0, c = from;
  while (c < x) {
    const CellGlyph& g = row.At(c);
    if (g.width == 0) return false;
    const Look& look = looks_[row.attr[c]];
    inCurrent = inCurrent && look == writer_.CurrentLook();
    inTarget = inTarget && look == target;
    if (!inCurrent && !inTarget) return false;
    GlyphText t = g.width == 2 ? encoder_.Wide(g.code) : encoder_.Narrow(g.code);
    if (t.acs != writer_.AcsOn()) return false;
    cost += t.length + (g.width == 2 && t.span == 1 ? 1 : 0);
    if (cost >= budget) return false;
    c += g.width == 2 ? 2 : 1;
  }
  if (c != x) return false;
  for (c = from; c < x; c += row.At(c).width == 2 ? 2 : 1) PaintGlyph(row, c);
  return true;
}

// True when clearing row y to its end in attr leaves the terminal showing
// the screen there: the terminal is as wide as the screen, or its columns
// past the screen are blank in that attribute already.
bool HostDisplay::CanClearToEnd(int y, uint8_t attr) const {
  return columns_ == kScreenColumns || (beyond_[y] >= 0 && SameBackground(beyond_[y], attr));
}

// A run of blanks from column x: cleared to the line's end or erased where
// that is shorter than writing them (the terminal must fill cleared cells
// with the current background). Returns the columns done, 0 for none.
int HostDisplay::PaintBlanks(RowGlyphs& row, int x, const bool* mask) {
  uint8_t attr = row.attr[x];
  const Look& look = BlankLook(attr);
  if (!(caps_.backColourErase || look.IsDefault())) return 0;
  auto blank = [&](int c) { return IsBlank(row.At(c)) && SameBackground(row.attr[c], attr); };
  int run = 0;
  while (x + run < kScreenColumns && mask[x + run] && blank(x + run)) ++run;
  bool toEnd = CanClearToEnd(row.y, attr);
  for (int c = x + run; toEnd && c < kScreenColumns; ++c) toEnd = blank(c);
  int y = row.y;
  // Blanks already there between the cursor and the run are cleared with it,
  // which saves the move.
  int start = x;
  if (toEnd && writer_.CursorKnown() && writer_.Row() == y && writer_.Column() < x) {
    int c = writer_.Column();
    while (c < x && blank(c)) ++c;
    if (c == x) start = writer_.Column();
  }
  // Writing the run: spaces, or one space and a repeat of it.
  int written = run;
  if (int repeat = writer_.RepeatCost(run - 1); repeat > 0) written = std::min(run, 1 + repeat);
  int savedMove = start == x ? 0 : writer_.MoveCost(y, x);
  // A change further on in the row, blank as well, would take a clear of its own.
  bool moreLater = false;
  for (int c = x + run; toEnd && c < kScreenColumns; ++c) moreLater = moreLater || mask[c];
  if (toEnd && !caps_.el.empty() &&
      (moreLater || static_cast<int>(caps_.el.size()) < written + savedMove)) {
    writer_.MoveTo(y, start);
    writer_.SetLook(look);
    writer_.ClearToLineEnd();
    for (int c = start; c < kScreenColumns; ++c) shown_.Place(c, y, U' ', 1, attr);
    beyond_[y] = attr;
    return kScreenColumns - x;
  }
  // After an erase the cursor stays at the run's start: when the next change
  // follows the run at once, a move over the run comes after it.
  int end = x + run;
  int after = end < kScreenColumns && mask[end] ? writer_.MoveCostFrom(y, x, y, end) : 0;
  int erase = writer_.EraseCost(run);
  if (erase > 0 && erase + after < written) {
    writer_.MoveTo(y, x);
    writer_.SetLook(look);
    writer_.EraseCells(run);
    for (int c = x; c < x + run; ++c) shown_.Place(c, y, U' ', 1, attr);
    return run;
  }
  return 0;
}

// After the glyph at column x-1 was written, the same one-column glyph in
// the same attribute in the changed columns from x on is repeated by the
// terminal where that is shorter than writing it again. Returns the columns
// done, 0 for none.
int HostDisplay::PaintRepeats(RowGlyphs& row, int x, const bool* mask) {
  if (x < 1 || x >= kScreenColumns || !writer_.CursorKnown() || writer_.Row() != row.y ||
      writer_.Column() != x)
    return 0;
  const CellGlyph& g = row.At(x - 1);
  if (g.width != 1) return 0;
  // A terminal that scrolls as soon as its bottom-right cell is written
  // keeps that cell out of a repeat.
  int limit = kScreenColumns;
  if (caps_.autoMargin && !caps_.eatNewline && row.y == rows_ - 1 && columns_ == kScreenColumns)
    limit = kScreenColumns - 1;
  int run = 0;
  while (x + run < limit && mask[x + run] && SameGlyph(row, x - 1, x + run)) ++run;
  // Through the unchanged glyphs after them, where the same glyph too, up
  // to the next change: that saves the move there.
  int bridge = run;
  while (x + bridge < limit && !mask[x + bridge] && SameGlyph(row, x - 1, x + bridge)) ++bridge;
  int one = TextOf(g).length;
  int repeat = run > 0 ? writer_.RepeatCost(run) : 0;
  bool useful = repeat > 0 && repeat < run * one;
  int count = useful ? run : 0;
  if (bridge > run && x + bridge < kScreenColumns && mask[x + bridge]) {
    int across =
        (useful ? repeat : run * one) + writer_.MoveCostFrom(row.y, x + run, row.y, x + bridge);
    int through = writer_.RepeatCost(bridge);
    if (through > 0 && through < across) count = bridge;
  }
  if (count == 0) return 0;
  writer_.Repeat(count);
  for (int c = x; c < x + count; ++c) shown_.Place(c, row.y, g.code, 1, row.attr[c]);
  return count;
}

// Paints the marked glyphs of a row left to right, each decision taken as
// it comes: blanks cleared or erased where that is shorter, glyphs written
// again over a short gap instead of a move, repeats. For a row whose changes
// are one or two stretches in one look, where it finds what the planner
// would for less work.
void HostDisplay::PaintRowSimply(RowGlyphs& row) {
  const bool* mask = row.mask;
  for (int x = 0; x < kScreenColumns; ++x) {
    if (!mask[x]) continue;
    const CellGlyph& g = row.At(x);
    if (g.width == 0) continue;  // painted with its first half
    if (IsBlank(g)) {
      int done = PaintBlanks(row, x, mask);
      if (done > 0) {
        x += done - 1;
        continue;
      }
    }
    Reprint(row, x);
    PaintGlyph(row, x);
    x += PaintRepeats(row, x + 1, mask);
  }
}

// True when a row's changes are short: a few stretches of marked columns,
// not many columns, their glyphs (blanks aside) all in one look.
bool HostDisplay::SimpleChange(RowGlyphs& row) {
  int stretches = 0, look = -1, marked = 0;
  for (int x = 0; x < kScreenColumns; ++x) {
    if (!row.mask[x]) continue;
    if (x == 0 || !row.mask[x - 1]) ++stretches;
    if (++marked > kSimpleColumns) return false;
    const CellGlyph& g = row.At(x);
    if (g.width == 0 || IsBlank(g)) continue;
    if (look >= 0 && !(looks_[look] == looks_[row.attr[x]])) return false;
    look = row.attr[x];
  }
  return stretches <= kSimpleStretches;
}

// What a row's paint steps cost, weighed for the planner from where the
// row's paint starts: the writer's moves and look changes, the terminal's
// erases and repeats.
class HostDisplay::PaintCosts final : public RowCosts {
 public:
  PaintCosts(HostDisplay& display, int y, int tailAttr) : d_(display), y_(y), tailAttr_(tailAttr) {
    std::fill(std::begin(enter_), std::end(enter_), int16_t{-1});
    std::fill(std::begin(leave_), std::end(leave_), int16_t{-1});
    std::fill(std::begin(entryChange_), std::end(entryChange_), int16_t{-1});
  }
  // The paint starts at (row, column) (row -1: unknown) and is followed by
  // one that starts at (nextY, nextX) (nextY -1: none).
  void From(int row, int column) {
    row_ = column < d_.columns_ ? row : -1;
    column_ = column;
    std::fill(std::begin(enter_), std::end(enter_), int16_t{-1});
  }
  void Next(int y, int x) {
    nextY_ = y;
    nextX_ = x;
    std::fill(std::begin(leave_), std::end(leave_), int16_t{-1});
  }
  int Y() const { return y_; }
  int Enter(int x) override {
    if (enter_[x] < 0)
      enter_[x] = static_cast<int16_t>(d_.writer_.MoveCostFrom(row_, column_, y_, x));
    return enter_[x];
  }
  int Across(int from, int to) override { return d_.writer_.MoveCostFrom(y_, from, y_, to); }
  int Change(int pen, int attr) override {
    if (pen == attr) return 0;
    if (pen != kEntryPen) return d_.ChangeCost(pen, attr);
    if (entryChange_[attr] < 0)
      entryChange_[attr] = static_cast<int16_t>(d_.writer_.LookCost(d_.looks_[attr]));
    return entryChange_[attr];
  }
  int Background(int pen) override {
    if (pen != kEntryPen) return d_.BackgroundOf(d_.looks_[pen]);
    return d_.writer_.LookKnown() ? d_.BackgroundOf(d_.writer_.CurrentLook()) : -1;
  }
  bool SameBackground(int pen, int attr) { return Background(pen) == Background(attr); }
  int Erase(int pen, int count) override { return Fills(pen) ? d_.writer_.EraseCost(count) : 0; }
  int ClearToEnd(int pen, int) override {
    if (d_.caps_.el.empty() || !Fills(pen)) return 0;
    if (tailAttr_ == kTailMixed || (tailAttr_ >= 0 && !SameBackground(pen, tailAttr_))) return 0;
    bool wide = d_.columns_ != kScreenColumns;
    if (wide && (d_.beyond_[y_] < 0 || !SameBackground(pen, d_.beyond_[y_]))) return 0;
    return static_cast<int>(d_.caps_.el.size());
  }
  int Repeat(int x, int count) override { return d_.RepeatCostAt(y_, x, count); }
  // At the end of a full paint: a change from pen to the look of the
  // screen's commonest blank, which the next paint most likely starts in.
  int Home(int pen) { return nextY_ < 0 && d_.homeAttr_ >= 0 ? Change(pen, d_.homeAttr_) : 0; }
  int Leave(int x, bool) override {
    if (nextY_ < 0) return 0;
    if (leave_[x] < 0)
      leave_[x] = static_cast<int16_t>(
          d_.writer_.MoveCostFrom(x < d_.columns_ ? y_ : -1, x, nextY_, nextX_));
    return leave_[x];
  }
  // The tail past the row's glyphs is all blanks of tailAttr's background,
  // kTailNone when there is none, kTailMixed when it is not.
  static constexpr int kTailNone = -1, kTailMixed = -2;

 private:
  // True when erasing in pen's look fills with the blank it should: the
  // terminal fills with the current background (or the look is the default
  // one), and reverse, which an erase does not give, is off.
  bool Fills(int pen) const {
    const Look& look = pen == kEntryPen ? d_.writer_.CurrentLook() : d_.looks_[pen];
    if (pen == kEntryPen && !d_.writer_.LookKnown()) return false;
    return (d_.caps_.backColourErase || look.IsDefault()) && !look.reverse;
  }
  HostDisplay& d_;
  int y_;
  int tailAttr_;
  int row_ = -1, column_ = 0;
  int nextY_ = -1, nextX_ = 0;
  // Weighed once per paint: moves to and from each column, changes from the entry look.
  int16_t enter_[kScreenColumns + 1], leave_[kScreenColumns + 1], entryChange_[256];
};

// What a blank in a look shows, as a number: equal for blanks that look the same.
int HostDisplay::BackgroundOf(const Look& look) {
  return (look.bg + 1) * 2 + (look.reverse ? 1 : 0);
}

// Bytes of a change from attr a's look to attr b's, through a small cache.
int HostDisplay::ChangeCost(int a, int b) {
  if (looks_[a] == looks_[b]) return 0;
  unsigned key = static_cast<unsigned>(a) << 8 | static_cast<unsigned>(b);
  ChangeEntry& e = changeCache_[(key * 2654435761u) >> 24];
  if (e.key != key + 1) {
    e.key = key + 1;
    e.cost = static_cast<uint16_t>(writer_.LookCostBetween(looks_[a], looks_[b]));
  }
  return e.cost;
}

// Bytes a run of glyphs from column x to end takes when written, or
// (paint) writes it: each glyph, and where one-column glyphs repeat, the
// first and a repeat of it where that is shorter.
int HostDisplay::PaintRun(RowGlyphs& row, int x, int end, bool paint) {
  int bytes = 0;
  for (int c = x; c < end;) {
    const CellGlyph& g = row.At(c);
    int w = g.width == 2 ? 2 : 1;
    const GlyphText& t = TextOf(g);
    int one = t.length + (g.width == 2 && t.span == 1 ? 1 : 0);
    int same = 1;
    while (w == 1 && c + same < end && SameGlyph(row, c, c + same)) ++same;
    int repeat = same > 1 ? RepeatCostAt(row.y, c + 1, same - 1) : 0;
    if (repeat > 0 && repeat < (same - 1) * one) {
      bytes += one + repeat;
      if (paint) {
        PaintGlyph(row, c);
        if (writer_.Row() == row.y && writer_.Column() == c + 1 && writer_.Repeat(same - 1)) {
          for (int r = c + 1; r < c + same; ++r) shown_.Place(r, row.y, g.code, 1, row.attr[r]);
        } else {
          for (int r = c + 1; r < c + same; ++r) PaintGlyph(row, r);
        }
      }
      c += same;
      continue;
    }
    bytes += one;
    if (paint) PaintGlyph(row, c);
    c += w;
  }
  return bytes;
}

// True when the glyph at column b can be written as a repeat of the one-
// column glyph at column a: the same character in the same attribute, or a
// blank of the same background.
bool HostDisplay::SameGlyph(RowGlyphs& row, int a, int b) {
  const CellGlyph &p = row.At(a), &q = row.At(b);
  if (q.width != 1 || q.code != p.code || !Repeatable(p)) return false;
  return IsBlank(p) ? SameBackground(row.attr[a], row.attr[b]) : row.attr[a] == row.attr[b];
}

// Bytes of a repeat of count more from column x of row y; 0 where the
// terminal cannot, and where the repeat would write the bottom-right cell of
// a terminal that scrolls as soon as that is written.
int HostDisplay::RepeatCostAt(int y, int x, int count) const {
  if (caps_.autoMargin && !caps_.eatNewline && y == rows_ - 1 && columns_ == kScreenColumns &&
      x + count >= kScreenColumns)
    return 0;
  return writer_.RepeatCost(count);
}

// The row's glyphs from its first written column (or the line's start, when
// that is a few columns before it) to its last, for the planner; their
// count. Glyphs to be written that follow each other in one look (text) or
// one background (blanks) make one run. tailAttr: what the row shows past
// them (see PaintCosts).
int HostDisplay::RowUnits(RowGlyphs& row, RowUnit* units, int* tailAttr) {
  int lo = FirstMarked(row), hi = kScreenColumns - 1;
  while (hi > lo && !row.mask[hi]) --hi;
  int x = lo <= kLeadColumns ? 0 : lo;
  if (row.At(x).width == 0 && x > 0) --x;
  int n = 0;
  while (x <= hi && n < kMaxRowUnits) {
    const CellGlyph& g = row.At(x);
    int w = g.width == 2 ? 2 : 1;
    uint8_t attr = row.attr[x];
    bool must = row.mask[x] || (w == 2 && x + 1 < kScreenColumns && row.mask[x + 1]);
    bool blank = IsBlank(g);
    uint8_t background = static_cast<uint8_t>(BackgroundOf(looks_[attr]));
    if (must && n > 0) {
      RowUnit& last = units[n - 1];
      bool joins = last.must && last.blank == blank &&
                   (blank ? last.background == background : last.attr == attr);
      if (joins) {
        last.width = static_cast<uint8_t>(last.width + w);
        last.repeatable = false;
        x += w;
        continue;
      }
    }
    RowUnit& u = units[n++];
    u.x = static_cast<int16_t>(x);
    u.width = static_cast<uint8_t>(w);
    u.attr = attr;
    u.blank = blank;
    u.must = must;
    u.repeatable = Repeatable(g);
    u.background = background;
    u.code = g.code;
    x += w;
  }
  for (int v = 0; v < n; ++v) {
    RowUnit& u = units[v];
    const CellGlyph& g = row.At(u.x);
    if (u.width == (g.width == 2 ? 2 : 1)) {
      const GlyphText& t = TextOf(g);
      u.bytes = static_cast<uint16_t>(t.length + (g.width == 2 && t.span == 1 ? 1 : 0));
    } else {
      u.bytes = static_cast<uint16_t>(PaintRun(row, u.x, u.x + u.width, false));
    }
  }
  *tailAttr = TailAttr(row, x);
  return n;
}

// What a row shows from column x to its end, for clears to the line's end:
// the attribute of its blanks when they are all blanks of one background,
// PaintCosts::kTailNone when x is past the end, kTailMixed otherwise.
int HostDisplay::TailAttr(RowGlyphs& row, int x) const {
  int attr = PaintCosts::kTailNone;
  const TextCell* cells = row.screen.Row(row.y);
  for (int c = x; c < kScreenColumns; ++c) {
    if (!IsBlankCell(cells[c]) || (attr >= 0 && !SameBackground(attr, cells[c].attr)))
      return PaintCosts::kTailMixed;
    if (attr < 0) attr = cells[c].attr;
  }
  return attr;
}

// An erase of a row's paint: the cells from the glyph's column to the
// erase's end (or the line's end) take the current background, which is
// that of the blanks there; the glyphs that are not blanks are written
// after it.
void HostDisplay::PaintErase(RowGlyphs& row, const RowUnit* units, int n, const RowStep& step) {
  const RowUnit& g = units[step.unit];
  bool toEnd = step.op == RowOp::kClearToEnd;
  int end = step.count < n ? units[step.count].x : units[n - 1].x + units[n - 1].width;
  writer_.MoveTo(row.y, g.x);
  if (step.pen != kEntryPen) writer_.SetLook(looks_[step.pen]);
  if (toEnd) {
    writer_.ClearToLineEnd();
    end = kScreenColumns;
  } else {
    writer_.EraseCells(end - g.x);
  }
  const Look& now = writer_.CurrentLook();
  const TextCell* cells = row.screen.Row(row.y);
  // Past the screen the line now shows blanks in the current look; a pen
  // of the terminal's own names no attribute for it unless a blank here does.
  if (toEnd) beyond_[row.y] = step.pen != kEntryPen ? step.pen : -1;
  for (int c = g.x; c < end; ++c) {
    const Look& want = looks_[cells[c].attr];
    bool shows = IsBlankCell(cells[c]) && now.bg == want.bg && now.reverse == want.reverse;
    shown_.Place(c, row.y, U' ', 1, cells[c].attr);
    if (!shows) shown_.cells[row.y][c] = ShownCell{};
    if (shows && toEnd) beyond_[row.y] = cells[c].attr;
  }
}

// Carries out a row's paint; the glyphs it leaves unwritten (none, unless
// the terminal's state was not what the plan took it for) are written after.
void HostDisplay::PaintSteps(RowGlyphs& row, RowUnit* units, int n, const RowPaint& paint,
                             const bool* allowed) {
  for (int i = 0; i < paint.count; ++i) {
    const RowStep& step = paint.steps[i];
    const RowUnit& g = units[step.unit];
    switch (step.op) {
      case RowOp::kMove:
        writer_.MoveTo(row.y, g.x);
        break;
      case RowOp::kWrite:
        PaintRun(row, g.x, g.x + g.width, true);
        break;
      case RowOp::kRepeat:
        if (writer_.Row() == row.y && writer_.Column() == g.x + 1 && writer_.Repeat(step.count)) {
          for (int v = step.unit + 1; v <= step.unit + step.count; ++v)
            shown_.Place(units[v].x, row.y, g.code, 1, units[v].attr);
        } else {
          for (int v = step.unit + 1; v <= step.unit + step.count; ++v) PaintGlyph(row, units[v].x);
        }
        break;
      case RowOp::kErase:
      case RowOp::kClearToEnd:
        PaintErase(row, units, n, step);
        break;
    }
  }
  RowPlanner::Apply(paint, units, n);
  for (int v = 0; v < n; ++v) {
    if (!units[v].must || (allowed != nullptr && !allowed[v])) continue;
    PaintRun(row, units[v].x, units[v].x + units[v].width, true);
    units[v].must = false;
  }
}

// The pen a row's paint starts with: an attribute of the row whose look the
// terminal has (its changes are weighed through the cache), else the
// terminal's look as it is.
int HostDisplay::EntryPen(const RowUnit* units, int n) const {
  if (!writer_.LookKnown()) return kEntryPen;
  for (int v = 0; v < n; ++v)
    if (looks_[units[v].attr] == writer_.CurrentLook()) return units[v].attr;
  return kEntryPen;
}

// The number of times the look changes between the glyphs (not blanks) that
// a row's paint must write.
int HostDisplay::LookChanges(const RowUnit* units, int n) const {
  int changes = 0, last = -1;
  for (int v = 0; v < n; ++v) {
    if (!units[v].must || units[v].blank) continue;
    if (last >= 0 && !(looks_[units[v].attr] == looks_[last])) ++changes;
    last = units[v].attr;
  }
  return changes;
}

// Paints a row: the cheapest plan found for the whole row, or, where its
// glyphs change look back and forth, one look first and the rest after
// when that is cheaper. (nextY, nextX): where the paint that follows starts.
void HostDisplay::PaintRow(RowGlyphs& row, int nextY, int nextX) {
  if (SimpleChange(row)) {
    PaintRowSimply(row);
    return;
  }
  RowUnit* units = rowUnits_;
  int tail = 0;
  int n = RowUnits(row, units, &tail);
  PaintCosts costs(*this, row.y, tail);
  costs.From(writer_.CursorKnown() ? writer_.Row() : -1, writer_.Column());
  costs.Next(nextY, nextX);
  int pen = EntryPen(units, n);
  RowPaint& whole = paints_[0];
  if (!planner_.Plan(units, n, pen, nullptr, costs, &whole)) return;
  int best = whole.cost + costs.Leave(whole.endX, true) + costs.Home(whole.pen);
  int bestLook = -1;
  if (LookChanges(units, n) >= 2) best = TryLooksFirst(units, n, pen, costs, best, &bestLook);
  if (bestLook < 0) {
    PaintSteps(row, units, n, whole, nullptr);
    return;
  }
  bool allowed[kMaxRowUnits];
  for (int u = 0; u < n; ++u)
    allowed[u] = units[u].blank ? SameBackground(bestLook, units[u].attr)
                                : looks_[units[u].attr] == looks_[bestLook];
  PaintSteps(row, units, n, paints_[1], allowed);
  PaintCosts rest(*this, row.y, tail);
  rest.From(writer_.CursorKnown() ? writer_.Row() : -1, writer_.Column());
  rest.Next(nextY, nextX);
  if (planner_.Plan(units, n, EntryPen(units, n), nullptr, rest, &paints_[2]))
    PaintSteps(row, units, n, paints_[2], nullptr);
}

// Weighs painting the glyphs of one look (and the blanks of its background)
// first and the rest after, for each look the row's changes have: the
// cheapest total below best is kept (its first paint in paints_[1]) and its
// look returned in *look. Returns the best total.
int HostDisplay::TryLooksFirst(const RowUnit* units, int n, int pen, const PaintCosts& costs,
                               int best, int* look) {
  int tried[kMaxLooksFirst];
  int count = 0;
  for (int v = 0; v < n && count < kMaxLooksFirst; ++v) {
    if (!units[v].must || units[v].blank) continue;
    int attr = units[v].attr;
    bool seen = false;
    for (int i = 0; i < count; ++i) seen = seen || looks_[tried[i]] == looks_[attr];
    if (seen) continue;
    tried[count++] = attr;
    bool allowed[kMaxRowUnits];
    for (int u = 0; u < n; ++u)
      allowed[u] = units[u].blank ? SameBackground(attr, units[u].attr)
                                  : looks_[units[u].attr] == looks_[attr];
    PaintCosts first = costs;
    RowPaint& paint = paints_[2];
    if (!planner_.Plan(units, n, pen, allowed, first, &paint)) continue;
    RowUnit* after = afterUnits_;
    std::copy(units, units + n, after);
    RowPlanner::Apply(paint, after, n);
    PaintCosts rest = costs;
    rest.From(costs.Y(), paint.endX);
    int total = paint.cost;
    if (planner_.Plan(after, n, paint.pen, nullptr, rest, &paints_[3])) {
      total += paints_[3].cost + rest.Leave(paints_[3].endX, true) + rest.Home(paints_[3].pen);
    } else {
      total += rest.Leave(paint.endX, true) + rest.Home(paint.pen);
    }
    if (total < best) {
      best = total;
      *look = attr;
      paints_[1] = paint;
    }
  }
  return best;
}

// Paints the rows that changed, top to bottom, except that a row starting
// in the look the terminal has comes before those that would change it, so
// that a look is not changed away and back.
void HostDisplay::PaintRows(const TextScreen& screen, bool full) {
  std::vector<RowGlyphs> rows;
  rows.reserve(kScreenRows);
  int count = std::min(kScreenRows, rows_);
  for (int y = 0; y < count; ++y) {
    int first = full ? 0 : screen.DirtyFirst(y);
    int last = full ? kScreenColumns - 1 : screen.DirtyLast(y);
    if (first > last) continue;
    rows.emplace_back(screen, y);
    if (!PlanRow(rows.back(), first, last, full)) rows.pop_back();
  }
  std::vector<const Look*> starts;
  for (RowGlyphs& row : rows) starts.push_back(&StartLook(row));
  std::vector<bool> done(rows.size(), false);
  for (size_t n = 0; n < rows.size(); ++n) {
    size_t next = rows.size();
    for (size_t i = 0; i < rows.size() && writer_.LookKnown(); ++i) {
      if (!done[i] && *starts[i] == writer_.CurrentLook()) {
        next = i;
        break;
      }
    }
    for (size_t i = 0; next == rows.size(); ++i)
      if (!done[i]) next = i;
    done[next] = true;
    // The row likely to come next: the next one down, or the first left.
    size_t after = rows.size();
    for (size_t i = next + 1; i < rows.size() && after == rows.size(); ++i)
      if (!done[i]) after = i;
    for (size_t i = 0; i < rows.size() && after == rows.size(); ++i)
      if (!done[i]) after = i;
    if (after < rows.size()) {
      PaintRow(rows[next], rows[after].y, FirstMarked(rows[after]));
    } else {
      PaintRow(rows[next], -1, 0);
    }
  }
}

// Writes a text of the notice at the cursor.
void HostDisplay::PutText(const wchar_t* text) {
  for (const wchar_t* p = text; *p; ++p) {
    char32_t code = static_cast<char32_t>(*p);
    GlyphText t = code < 0x80 ? encoder_.Narrow(code) : encoder_.Wide(code);
    writer_.Put(t.bytes, t.length, t.span);
  }
}

// The notice shown while the terminal is smaller than the screens need.
void HostDisplay::ShowTooSmall() {
  writer_.SetLook(Look{});
  if (!caps_.smacs.empty()) writer_.SetAcs(false);
  writer_.ClearScreen();
  wchar_t line[160];
  std::swprintf(line, 160, L"终端窗口太小（%d × %d），至少需要 %d × %d。", columns_, rows_,
                kMinTerminalColumns, kMinTerminalRows);
  PutText(line);
  std::swprintf(line, 160, L"Terminal too small: %d x %d. Please make it at least %d x %d.",
                columns_, rows_, kMinTerminalColumns, kMinTerminalRows);
  writer_.MoveTo(std::min(2, rows_ - 1), 0);
  PutText(line);
  writer_.ShowCursor(false);
  shown_.Forget();
}

// The cursor where the screen has it, or hidden and left wherever the last
// paint put it (no move is sent for a cursor nobody sees).
void HostDisplay::PlaceCursor(const TextScreen& screen) {
  bool visible = screen.CursorVisible() && screen.cursorY < rows_ && screen.cursorX < columns_;
  if (visible) {
    writer_.MoveTo(screen.cursorY, screen.cursorX);
    writer_.ShowCursor(true);
  } else {
    writer_.ShowCursor(false);
  }
}

// Brings the terminal up to date with the screen in one write.
void HostDisplay::Paint(const TextScreen& screen) {
  if (!active_) return;
  if (bell_) writer_.Bell();
  bell_ = false;
  if (columns_ < kMinTerminalColumns || rows_ < kMinTerminalRows) {
    tooSmall_ = true;
    if (!noticeShown_) ShowTooSmall();
    noticeShown_ = true;
    valid_ = false;
    writer_.Flush(outFd_);
    return;
  }
  tooSmall_ = false;
  noticeShown_ = false;
  bool full = !valid_;
  if (full) ClearAll(screen);
  PaintRows(screen, full);
  homeAttr_ = -1;
  valid_ = true;
  PlaceCursor(screen);
  writer_.Flush(outFd_);
}

}  // namespace qb
