// Painting the text-mode screen on the terminal with ncursesw.
#include "platform/host/host_display.h"

#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "platform/host/host_wake.h"
#include "platform/textmode/cell_glyph.h"

namespace qb {

namespace {

// PC colour numbers (blue = 1, red = 4) to curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A terminfo string, or "" when the terminal has none.
std::string Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// Writes all bytes to a descriptor, retrying after interruptions.
void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// True when two cells would be painted alike.
bool SameCell(const TextCell& a, const TextCell& b) {
  return a.ch == b.ch && a.attr == b.attr && a.show == b.show;
}

// The terminal's own line drawing for a box or block glyph, for locales in
// which that glyph is not one column wide (the GB codesets make them two);
// nullptr for other glyphs.
const cchar_t* LineDrawing(char32_t code) {
  switch (code) {
    case U'\u2550':
      return WACS_D_HLINE;
    case U'\u2551':
      return WACS_D_VLINE;
    case U'\u2554':
      return WACS_D_ULCORNER;
    case U'\u2557':
      return WACS_D_URCORNER;
    case U'\u255A':
      return WACS_D_LLCORNER;
    case U'\u255D':
      return WACS_D_LRCORNER;
    case U'\u2500':
      return WACS_HLINE;
    case U'\u2502':
      return WACS_VLINE;
    case U'\u250C':
      return WACS_ULCORNER;
    case U'\u2510':
      return WACS_URCORNER;
    case U'\u2514':
      return WACS_LLCORNER;
    case U'\u2518':
      return WACS_LRCORNER;
    case U'\u251C':
      return WACS_LTEE;
    case U'\u2524':
      return WACS_RTEE;
    case U'\u252C':
      return WACS_TTEE;
    case U'\u2534':
      return WACS_BTEE;
    case U'\u253C':
      return WACS_PLUS;
    case U'\u2591':
    case U'\u2592':
    case U'\u2593':
      return WACS_CKBOARD;
    case U'\u2588':
      return WACS_BLOCK;
    default:
      return nullptr;
  }
}

}  // namespace

HostDisplay::~HostDisplay() {
  Stop();
}

// newterm on the streams, colours, keypad transmit mode, no echo (keys are
// read and timed by the key reader, not by ncurses). The wake signals come
// first so that ncurses keeps its own resize handler out.
bool HostDisplay::Start(FILE* out, FILE* in) {
  if (screen_) return true;
  InstallWakeSignals();
  screen_ = newterm(nullptr, out, in);
  if (!screen_) return false;
  set_term(screen_);
  stdscr_ = stdscr;
  noecho();
  nonl();
  cbreak();
  keypad(stdscr_, TRUE);
  meta(stdscr_, TRUE);
  intrflush(stdscr_, FALSE);
  leaveok(stdscr_, FALSE);
  scrollok(stdscr_, FALSE);
  curs_set(0);
  colours_ = has_colors();
  if (colours_) {
    start_color();
    colours16_ = COLORS >= 16;
  }
  outFd_ = fileno(out);
  pairs_.fill(0);
  haveBlank_.fill(false);
  nextPair_ = 1;
  valid_ = false;
  tooSmall_ = false;
  return true;
}

// endwin puts back the terminal modes saved by newterm.
void HostDisplay::Stop() {
  if (!screen_) return;
  set_term(screen_);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  stdscr_ = nullptr;
}

void HostDisplay::Invalidate() {
  valid_ = false;
}

// The window size from the terminal itself, since our SIGWINCH handler
// stands in for ncurses' own.
void HostDisplay::Resize() {
  if (!screen_) return;
  set_term(screen_);
  winsize size{};
  if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  Invalidate();
}

// reset_prog_mode puts back the modes ncurses set (raw or cbreak, no echo);
// the shell may have left the normal screen, keypad off and the cursor shown.
void HostDisplay::Resume() {
  if (!screen_) return;
  set_term(screen_);
  reset_prog_mode();
  // Written straight to the terminal: putp would leave them in stdio's
  // buffer, to come out at some later flush (after the end of the full screen).
  WriteAll(outFd_, Cap("smcup") + Cap("smkx"));
  // curs_set sends nothing when asked for the state it believes in: move it
  // away and back so that the terminal hears the state again.
  int shown = curs_set(1);
  curs_set(shown == ERR ? 0 : shown);
  clearok(curscr, TRUE);
  Resize();
}

bool HostDisplay::HasAlternateScreen() const {
  return !Cap("smcup").empty() && !Cap("rmcup").empty();
}

void HostDisplay::Bell() {
  if (screen_) beep();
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

std::string HostDisplay::ResetBytes() const {
  return Cap("sgr0") + Cap("cnorm") + Cap("rmkx") + Cap("rmcup");
}

std::string HostDisplay::ClearBytes() const {
  std::string clear = Cap("clear");
  return clear.empty() ? std::string("\x1b[H\x1b[2J") : clear;
}

// A colour pair for an attribute byte, allocated on first use.
short HostDisplay::PairFor(uint8_t attr) {
  uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
  uint8_t key = colours16_ ? attr : static_cast<uint8_t>(((bg & 7) << 4) | (fg & 7));
  if (pairs_[key]) return pairs_[key];
  if (nextPair_ >= COLOR_PAIRS) return 0;
  short f = kCursesColour[fg & 7], b = kCursesColour[bg & 7];
  if (colours16_) {
    if (fg & 8) f = static_cast<short>(f + 8);
    if (bg & 8) b = static_cast<short>(b + 8);
  }
  short pair = static_cast<short>(nextPair_++);
  init_pair(pair, f, b);
  pairs_[key] = pair;
  return pair;
}

// Curses attributes of an attribute byte: its pair, bold for bright
// foregrounds where only 8 colours exist, reverse where there are none.
attr_t HostDisplay::AttrsFor(uint8_t attr, short* pair) {
  *pair = 0;
  attr_t a = A_NORMAL;
  if (!colours_) {
    if (attr & 0x70) a |= A_REVERSE;
    if (attr & 0x08) a |= A_BOLD;
    return a;
  }
  *pair = PairFor(attr);
  if (!colours16_ && (attr & 0x08)) a |= A_BOLD;
  if (*pair == 0 && (attr & 0x70)) a |= A_REVERSE;
  return a;
}

// A blank in an attribute byte's curses attributes and pair, made once per
// byte: every cell of that attribute is a copy with its own character.
const cchar_t& HostDisplay::BlankIn(uint8_t attr) {
  if (!haveBlank_[attr]) {
    short pair = 0;
    attr_t a = AttrsFor(attr, &pair);
    const wchar_t blank[2] = {L' ', 0};
    setcchar(&blanks_[attr], blank, a, pair, nullptr);
    haveBlank_[attr] = true;
  }
  return blanks_[attr];
}

// The curses cell of a one-column glyph. A one-cell glyph must take one
// column: where the locale makes it wider (or cannot show it), line drawing
// or "?" stands in.
cchar_t HostDisplay::NarrowCell(char32_t code, uint8_t attr) {
  cchar_t cc = BlankIn(attr);
  wchar_t ch = static_cast<wchar_t>(code);
  if (code >= 0x80 && wcwidth(ch) != 1) {
    const cchar_t* drawing = LineDrawing(code);
    if (drawing) {
      wchar_t drawn[CCHARW_MAX + 1] = {};
      attr_t drawnAttrs = 0;
      short ignoredPair = 0;
      getcchar(drawing, drawn, &drawnAttrs, &ignoredPair, nullptr);
      short pair = 0;
      attr_t a = AttrsFor(attr, &pair);
      setcchar(&cc, drawn, a | (drawnAttrs & A_ALTCHARSET), pair, nullptr);
      return cc;
    }
    ch = L'?';
  }
  cc.chars[0] = ch;
  return cc;
}

// Appends the curses cells of a cell's glyph to a run; returns the columns
// they cover (a GB2312 character covers two).
int HostDisplay::AppendGlyph(const CellGlyph& g, uint8_t attr, cchar_t* run, int* count) {
  if (g.width == 1) {
    run[(*count)++] = NarrowCell(g.code, attr);
    return 1;
  }
  cchar_t cc = BlankIn(attr);
  cc.chars[0] = static_cast<wchar_t>(g.code);
  int wide = wcwidth(cc.chars[0]);
  if (wide != 1 && wide != 2) {  // a locale that cannot show it: a question mark
    cc.chars[0] = L'?';
    wide = 1;
  }
  run[(*count)++] = cc;
  // A GB2312 character always takes two cells, but some (curly quotes, Greek,
  // Cyrillic) are one column wide on the terminal: blank the second cell so
  // nothing drawn there before stays visible.
  if (wide == 1) run[(*count)++] = BlankIn(attr);
  return 2;
}

// Paints the rows' dirty spans (everything after an invalidation); rows the
// terminal does not have are left out.
void HostDisplay::PaintCells(const TextScreen& screen) {
  int rows = std::min(kScreenRows, LINES);
  for (int y = 0; y < rows; ++y) {
    int first = valid_ ? screen.DirtyFirst(y) : 0;
    int last = valid_ ? screen.DirtyLast(y) : kScreenColumns - 1;
    if (first <= last) PaintSpan(screen, y, first, last);
  }
  valid_ = true;
}

// Paints every cell of the span that changed, and its neighbours (a wide
// character may have appeared or gone beside it), as runs of adjacent cells
// each copied into the window at once; then the shadow follows.
void HostDisplay::PaintSpan(const TextScreen& screen, int y, int first, int last) {
  bool changed[kScreenColumns + 2] = {};  // column x at index x + 1
  bool any = false;
  for (int x = first; x <= last; ++x) {
    changed[x + 1] = !valid_ || !SameCell(shadow_[y][x], screen.At(x, y));
    any = any || changed[x + 1];
  }
  if (!any) return;
  int from = std::max(0, first - 1), to = std::min(kScreenColumns - 1, last + 1);
  cchar_t run[kScreenColumns];
  int count = 0, start = 0, next = 0;  // the run covers columns start .. next - 1
  for (int x = from; x <= to; ++x) {
    if (!(changed[x] || changed[x + 1] || changed[x + 2])) continue;
    if (count > 0 && x < next) continue;  // the second half of the run's last character
    CellGlyph g = GlyphAt(screen, x, y);
    if (g.width == 0) continue;  // painted with its first half
    if (count > 0 && x != next) {
      mvwadd_wchnstr(stdscr_, y, start, run, count);
      count = 0;
    }
    if (count == 0) start = next = x;
    next += AppendGlyph(g, screen.At(x, y).attr, run, &count);
  }
  if (count > 0) mvwadd_wchnstr(stdscr_, y, start, run, count);
  for (int x = first; x <= last; ++x) shadow_[y][x] = screen.At(x, y);
}

// The notice shown while the terminal is smaller than the screens need.
void HostDisplay::ShowTooSmall() {
  werase(stdscr_);
  wchar_t line[160];
  std::swprintf(line, 160, L"终端窗口太小（%d × %d），至少需要 %d × %d。", COLS, LINES,
                kMinTerminalColumns, kMinTerminalRows);
  mvwaddwstr(stdscr_, 0, 0, line);
  std::swprintf(line, 160, L"Terminal too small: %d x %d. Please make it at least %d x %d.", COLS,
                LINES, kMinTerminalColumns, kMinTerminalRows);
  mvwaddwstr(stdscr_, std::min(2, LINES - 1), 0, line);
  leaveok(stdscr_, TRUE);
  curs_set(0);
  tooSmall_ = true;
  valid_ = false;
}

// The cursor where the screen has it, or hidden and left wherever the last
// paint put it (no move is sent for a cursor nobody sees).
void HostDisplay::PlaceCursor(const TextScreen& screen) {
  bool visible = screen.CursorVisible() && screen.cursorY < LINES;
  leaveok(stdscr_, visible ? FALSE : TRUE);
  if (visible) {
    curs_set(1);
    wmove(stdscr_, screen.cursorY, screen.cursorX);
  } else {
    curs_set(0);
  }
}

// Brings the terminal up to date with the screen.
void HostDisplay::Paint(const TextScreen& screen) {
  if (!screen_) return;
  set_term(screen_);
  if (COLS < kMinTerminalColumns || LINES < kMinTerminalRows) {
    ShowTooSmall();
    wrefresh(stdscr_);
    return;
  }
  if (tooSmall_ || !valid_) {
    werase(stdscr_);
    clearok(stdscr_, TRUE);
    tooSmall_ = false;
    valid_ = false;
  }
  PaintCells(screen);
  PlaceCursor(screen);
  wrefresh(stdscr_);
}

}  // namespace qb
