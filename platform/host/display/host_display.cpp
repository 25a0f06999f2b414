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
#include <vector>

#include "platform/host/terminal/host_wake.h"
#include "platform/host/terminal/write_all.h"

namespace qb {

namespace {

// newterm keeps three screen-sized windows of its own, which the display
// never paints through: told the screen is one cell (through the LINES and
// COLUMNS it honours), it makes them that small. The display takes the real
// size from the terminal. The caller's own LINES and COLUMNS are put back.
SCREEN* NewTermWithoutWindows(FILE* out, FILE* in) {
  const char* names[2] = {"LINES", "COLUMNS"};
  std::string saved[2];
  bool had[2];
  for (int i = 0; i < 2; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (had[i]) saved[i] = v;
    setenv(names[i], "1", 1);
  }
  SCREEN* screen = newterm(nullptr, out, in);
  for (int i = 0; i < 2; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
  return screen;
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

// The longest gap of unchanged cells worth writing again instead of a move.
constexpr int kMaxReprint = 8;

}  // namespace

// One row's glyphs and attributes, decoded on first use during a paint.
struct HostDisplay::RowGlyphs {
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
      attr[x] = screen.At(x, y).attr;
      have[x] = true;
    }
    return glyph[x];
  }
};

HostDisplay::~HostDisplay() {
  Stop();
}

// newterm on the streams sets the terminal up (its modes, keypad transmit
// mode, alternate screen, hidden cursor) and loads its terminfo entry; keys
// are read and timed by the key reader, and the paint is written here. The
// wake signals come first so that ncurses keeps its own resize handler out.
bool HostDisplay::Start(FILE* out, FILE* in) {
  if (screen_) return true;
  InstallWakeSignals();
  screen_ = NewTermWithoutWindows(out, in);
  if (!screen_) return false;
  set_term(screen_);
  noecho();
  nonl();
  cbreak();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  curs_set(0);
  outFd_ = fileno(out);
  caps_ = LoadTerminalCaps();
  encoder_.Begin(&caps_);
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

// The look is put back first; endwin puts back the terminal modes saved by
// newterm, shows the cursor and leaves the alternate screen.
void HostDisplay::Stop() {
  if (!screen_) return;
  set_term(screen_);
  writer_.ResetLook();
  writer_.Flush(outFd_);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
}

void HostDisplay::Invalidate() {
  valid_ = false;
  noticeShown_ = false;
}

// The window size from the terminal itself, since our SIGWINCH handler
// stands in for ncurses' own.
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
  if (!screen_) return;
  set_term(screen_);
  TakeSize();
  Invalidate();
}

// reset_prog_mode puts back the modes ncurses set (raw or cbreak, no echo);
// the shell may have left the normal screen, keypad off and the cursor shown.
void HostDisplay::Resume() {
  if (!screen_) return;
  set_term(screen_);
  reset_prog_mode();
  WriteAll(outFd_, caps_.smcup + caps_.smkx);
  writer_.Forget();
  Resize();
}

bool HostDisplay::HasAlternateScreen() const {
  return !caps_.smcup.empty() && !caps_.rmcup.empty();
}

void HostDisplay::Bell() {
  if (screen_) bell_ = true;
}

// raw() keeps Ctrl-C and friends as characters; cbreak() gives them back as signals.
void HostDisplay::SetRaw(bool rawMode) {
  if (!screen_) return;
  set_term(screen_);
  if (rawMode) {
    raw();
  } else {
    noraw();
    cbreak();
  }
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
  TakeOutputModes();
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
    lo = std::min(lo, x);
    hi = std::max(hi, x);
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
      if (!mask[x]) continue;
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
  GlyphText t = g.width == 2 ? encoder_.Wide(g.code) : encoder_.Narrow(g.code);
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
  uint8_t attr = row.attr[x - 1];
  if (g.width != 1) return 0;
  // A terminal that scrolls as soon as its bottom-right cell is written
  // keeps that cell out of a repeat.
  int limit = kScreenColumns;
  if (caps_.autoMargin && !caps_.eatNewline && row.y == rows_ - 1 && columns_ == kScreenColumns)
    limit = kScreenColumns - 1;
  int run = 0;
  while (x + run < limit && mask[x + run] && row.attr[x + run] == attr) {
    const CellGlyph& next = row.At(x + run);
    if (next.width != 1 || next.code != g.code) break;
    ++run;
  }
  if (run == 0) return 0;
  GlyphText t = encoder_.Narrow(g.code);
  int cost = writer_.RepeatCost(run);
  if (cost == 0 || cost >= run * static_cast<int>(t.length)) return 0;
  writer_.Repeat(run);
  for (int c = x; c < x + run; ++c) shown_.Place(c, row.y, g.code, 1, attr);
  return run;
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
    from = std::min(from, x);
    to = x;
  }
  if (to < 0) return false;
  // A changed cell can change the glyph of its neighbours (a character's halves).
  MarkChanges(row, std::max(0, from - 1), std::min(kScreenColumns - 1, to + 1), row.mask);
  return std::find(row.mask, row.mask + kScreenColumns, true) != row.mask + kScreenColumns;
}

// The first column a row's paint writes.
int HostDisplay::FirstMarked(const RowGlyphs& row) {
  int x = 0;
  while (x < kScreenColumns && !row.mask[x]) ++x;
  return x;
}

// The look a row's paint starts in: that of its first changed glyph.
const Look& HostDisplay::StartLook(RowGlyphs& row) {
  int x = FirstMarked(row);
  if (row.At(x).width == 0 && x > 0) --x;
  return looks_[row.attr[x]];
}

// Paints the marked glyphs of a row, left to right.
void HostDisplay::PaintRow(RowGlyphs& row) {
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
    rows.push_back(RowGlyphs{screen, y, {}, {}, {}, {}});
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
    PaintRow(rows[next]);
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
  if (!screen_) return;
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
  valid_ = true;
  PlaceCursor(screen);
  writer_.Flush(outFd_);
}

}  // namespace qb
