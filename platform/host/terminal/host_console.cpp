// The host console: routes the console services to the text-mode screen,
// the display system, the plain shell output and the terminal's keys.
#include "platform/host/terminal/host_console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/host/terminal/host_signals.h"
#include "platform/host/terminal/write_all.h"

namespace qb {

namespace {

// The break vector found at start: a token standing for the system's own handler.
constexpr uint32_t kDefaultBreakVector = 0xF000FF53u;

}  // namespace

// The locale is the one the start settled (PrepareLocale, before the
// console exists): the plain output takes its encoding from it. Ignores SIGPIPE.
HostConsole::HostConsole() : breakVector_(kDefaultBreakVector) {
  IgnoreBrokenPipes();
  plain_ = std::make_unique<PlainOutput>(STDOUT_FILENO);
}

// Leaves the terminal as it was and the shell prompt on a line of its own.
HostConsole::~HostConsole() {
  if (fullScreen_) EndFullScreen();
  if (plain_->NeedsLineEnd()) WriteAll(STDOUT_FILENO, "\n");
}

// Full screen: into the console stand-in. Otherwise converted to the shell.
void HostConsole::WriteStdout(const uint8_t* bytes, size_t count) {
  if (fullScreen_) {
    parser_.Write(bytes, count);
  } else {
    plain_->Write(bytes, count);
  }
}

void HostConsole::DirectOutput(uint8_t ch) {
  if (fullScreen_) {
    parser_.WriteDirect(ch);
  } else {
    plain_->Write(&ch, 1);
  }
}

uint16_t HostConsole::GetCursorShape() {
  return screen_.cursorShape;
}

uint16_t HostConsole::GetCursorPosition() {
  return static_cast<uint16_t>((screen_.cursorY << 8) | screen_.cursorX);
}

void HostConsole::SetCursorShape(uint16_t cx) {
  screen_.cursorShape = cx;
}

// Moves the cursor (clamped into the screen) outside the stream.
void HostConsole::SetCursorPosition(uint16_t dx) {
  parser_.EndStretch();
  screen_.cursorY = std::min<int>(dx >> 8, kScreenRows - 1);
  screen_.cursorX = std::min<int>(dx & 0xFF, kScreenColumns - 1);
}

uint16_t HostConsole::ReadCellAtCursor() {
  const TextCell& c = std::as_const(screen_).CellAt(screen_.cursorX, screen_.cursorY);
  return static_cast<uint16_t>((c.attr << 8) | c.ch);
}

void HostConsole::WriteCellAtCursor(uint8_t ch, uint8_t attr) {
  parser_.WriteCell(ch, attr);
}

// Paints the screen (and any bell) before waiting.
void HostConsole::PaintNow() {
  if (parser_.BellCount() != bellsShown_) {
    bellsShown_ = parser_.BellCount();
    display_.Bell();
  }
  display_.Paint(screen_);
  screen_.ClearDirty();
}

// The terminal is gone: restore it and end as a hang-up would.
void HostConsole::InputGone() {
  EndFullScreen();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(0);
}

// Outside the full screen: one byte from standard input (Esc at its end).
uint16_t HostConsole::PlainReadKey() {
  unsigned char b = 0;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0x011B;
    TermInput in;
    in.ch = b;
    uint16_t word = KeyWordFor(in);
    if (word != kNoKeyWord && word != kRepaintKeyWord) return word;
  }
}

// Repaints, then waits for a key; resizes, a resume after a stop and Ctrl-L
// repaint and are not keys. While the size notice is shown no key acts: keys
// are dropped here and the program never sees them.
uint16_t HostConsole::ReadKeyWord() {
  if (!fullScreen_ || !display_.Active() || !reader_) return PlainReadKey();
  for (;;) {
    PaintNow();
    TerminalRead r = reader_->Next();
    if (r.event == InputEvent::End) InputGone();
    if (r.event == InputEvent::Resize) {
      display_.Resize();
      continue;
    }
    if (r.event == InputEvent::Resume) {
      display_.Resume();
      continue;
    }
    uint16_t word = KeyWordFor(r.input);
    if (word == kRepaintKeyWord) {
      display_.Invalidate();
      continue;
    }
    if (display_.TooSmall()) continue;
    if (word != kNoKeyWord) return word;
  }
}

// 0xFF when both standard input and output are terminals that terminfo knows
// well enough to position the cursor; the screen is not started, but the
// entry read stays for it. Otherwise DriveFailure says why.
uint8_t HostConsole::AnsiInstallCheck() {
  driveFailure_.clear();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    driveFailure_ = !isatty(STDIN_FILENO) ? "standard input is not a terminal"
                                          : "standard output is not a terminal";
    return 0;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    driveFailure_ = "TERM is not set, so the terminal type is unknown";
    return 0;
  }
  if (!display_.LoadTerminal(STDOUT_FILENO)) {
    driveFailure_ = std::string("the terminal type '") + term + "' is not in the terminfo database";
    return 0;
  }
  std::string problem = display_.DriveProblem();
  if (!problem.empty()) driveFailure_ = std::string("the terminal type '") + term + "' " + problem;
  return problem.empty() ? 0xFF : 0;
}

uint32_t HostConsole::GetBreakVector() {
  return kDefaultBreakVector;
}

void HostConsole::SetBreakVector(uint32_t vector) {
  breakVector_ = vector;
  ApplyBreakMode();
}

// The quiet handler means raw mode; any other vector the normal signal keys.
void HostConsole::ApplyBreakMode() {
  if (fullScreen_) display_.SetRaw(breakVector_ == kQuietBreakHandler);
}

uint16_t HostConsole::EquipmentWord() {
  return equipment_;
}

// Starts the display system and guards the terminal against signals.
void HostConsole::BeginFullScreen() {
  if (fullScreen_) return;
  std::fflush(stdout);
  haveSavedModes_ = tcgetattr(STDOUT_FILENO, &savedModes_) == 0;
  if (!display_.Start(stdout, stdin)) return;
  reader_ = std::make_unique<TerminalReader>(STDIN_FILENO);
  reader_->LoadTerminfoKeys();
  fullScreen_ = true;
  if (haveSavedModes_) GuardTerminal(STDOUT_FILENO, savedModes_, display_.ResetBytes());
  ApplyBreakMode();
  display_.Invalidate();
}

// Ends the display system and restores the terminal modes. Leaving the
// alternate screen brings the shell's screen back as it was; a terminal that
// has none is cleared instead, so that what follows starts at the top.
void HostConsole::EndFullScreen() {
  if (!fullScreen_) return;
  std::string clear = display_.HasAlternateScreen() ? std::string() : display_.ClearBytes();
  display_.Stop();
  reader_.reset();
  UnguardTerminal();
  if (haveSavedModes_) tcsetattr(STDOUT_FILENO, TCSAFLUSH, &savedModes_);
  WriteAll(STDOUT_FILENO, clear);
  fullScreen_ = false;
}

}  // namespace qb
