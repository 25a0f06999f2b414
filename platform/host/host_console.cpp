// The host console: routes the console services to the text-mode screen,
// the display system, the plain shell output and the terminal's keys.
#include "platform/host/host_console.h"

#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>

#include "platform/host/host_keys.h"
#include "platform/host/host_signals.h"

namespace qb {

namespace {

// The break vector found at start: a token standing for the system's own handler.
constexpr uint32_t kDefaultBreakVector = 0xF000FF53u;

// Writes all bytes to a descriptor (used for line ends and clearing).
void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

// Takes the user's locale (numbers stay in the C form) and ignores SIGPIPE.
HostConsole::HostConsole() : breakVector_(kDefaultBreakVector) {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  IgnoreBrokenPipes();
  plain_ = std::make_unique<PlainOutput>(STDOUT_FILENO);
}

// Leaves the terminal as it was and the shell prompt on a line of its own.
HostConsole::~HostConsole() {
  if (fullScreen_) EndFullScreen();
  if (endedFullScreen_ && plain_->NeedsLineEnd()) WriteAll(STDOUT_FILENO, "\n");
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
  const TextCell& c = screen_.At(screen_.cursorX, screen_.cursorY);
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

// Repaints, then waits for a key; resizes and Ctrl-L repaint and are not keys.
uint16_t HostConsole::ReadKeyWord() {
  if (!fullScreen_ || !display_.Active()) return PlainReadKey();
  for (;;) {
    PaintNow();
    TerminalRead r = ReadTerminalInput(display_.Window());
    if (r.event == InputEvent::End) InputGone();
    if (r.event == InputEvent::Resize) {
      display_.Invalidate();
      continue;
    }
    uint16_t word = KeyWordFor(r.input);
    if (word == kRepaintKeyWord) {
      display_.Invalidate();
      continue;
    }
    if (word != kNoKeyWord) return word;
  }
}

// 0xFF when both standard input and output are terminals that terminfo knows
// well enough to position the cursor; the screen is not started.
uint8_t HostConsole::AnsiInstallCheck() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return 0;
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    set_curterm(previous);
    return 0;
  }
  char* cup = tigetstr("cup");
  bool usable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  TERMINAL* probe = set_curterm(previous);
  if (probe && probe != previous) del_curterm(probe);
  return usable ? 0xFF : 0;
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
  fullScreen_ = true;
  if (haveSavedModes_) GuardTerminal(STDOUT_FILENO, savedModes_, display_.ResetBytes());
  ApplyBreakMode();
  display_.Invalidate();
}

// Ends the display system, restores the terminal modes, clears the shell screen.
void HostConsole::EndFullScreen() {
  if (!fullScreen_) return;
  std::string clear = display_.ClearBytes();
  display_.Stop();
  UnguardTerminal();
  if (haveSavedModes_) tcsetattr(STDOUT_FILENO, TCSAFLUSH, &savedModes_);
  WriteAll(STDOUT_FILENO, clear);
  fullScreen_ = false;
  endedFullScreen_ = true;
}

}  // namespace qb
