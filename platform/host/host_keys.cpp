// Terminal input: bytes from standard input through the key decoder.
#include "platform/host/host_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/host/host_wake.h"

namespace qb {

namespace {

constexpr int kEscDelayMs = 25;

// The ncurses key codes whose terminfo sequences we take.
constexpr int kOtherKeys[] = {KEY_UP,    KEY_DOWN,      KEY_LEFT, KEY_RIGHT, KEY_PPAGE,
                              KEY_NPAGE, KEY_HOME,      KEY_END,  KEY_IC,    KEY_DC,
                              KEY_ENTER, KEY_BACKSPACE, KEY_BTAB};

}  // namespace

// Names an ncurses key code.
TermInput NamedKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(24))
    return NamedInput(TermKey::Function, static_cast<uint8_t>(code - KEY_F0));
  switch (code) {
    case KEY_UP:
      return NamedInput(TermKey::Up);
    case KEY_DOWN:
      return NamedInput(TermKey::Down);
    case KEY_LEFT:
      return NamedInput(TermKey::Left);
    case KEY_RIGHT:
      return NamedInput(TermKey::Right);
    case KEY_PPAGE:
      return NamedInput(TermKey::PgUp);
    case KEY_NPAGE:
      return NamedInput(TermKey::PgDn);
    case KEY_HOME:
      return NamedInput(TermKey::Home);
    case KEY_END:
      return NamedInput(TermKey::End);
    case KEY_IC:
      return NamedInput(TermKey::Ins);
    case KEY_DC:
      return NamedInput(TermKey::Del);
    case KEY_ENTER:
      return NamedInput(TermKey::Enter);
    case KEY_BACKSPACE:
      return NamedInput(TermKey::Backspace);
    case KEY_BTAB:
      return NamedInput(TermKey::BackTab);
    default:
      return NamedInput(TermKey::Function, 0);
  }
}

// keybound gives every sequence ncurses knows for a code (terminfo's first).
void TerminalReader::LoadTerminfoKeys() {
  auto load = [this](int code) {
    for (int n = 0;; ++n) {
      char* bytes = keybound(code, n);
      if (bytes == nullptr) break;
      decoder_.AddSequence(bytes, NamedKey(code));
      std::free(bytes);
    }
  };
  for (int f = 1; f <= 24; ++f) load(KEY_F(f));
  for (int code : kOtherKeys) load(code);
}

// Reads what is there and decodes it; *ended when the terminal is gone.
void TerminalReader::ReadBytes(bool* ended) {
  uint8_t buffer[256];
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    *ended = true;
    return;
  }
  std::vector<TermInput> out;
  decoder_.Feed(buffer, static_cast<size_t>(n), out);
  queue_.insert(queue_.end(), out.begin(), out.end());
}

// A resume or resize is reported before any key read after it.
TerminalRead TerminalReader::Next() {
  TerminalRead r;
  for (;;) {
    WakeEvents wake = TakeWakeEvents();
    if (wake.resumed || wake.resized) {
      r.event = wake.resumed ? InputEvent::Resume : InputEvent::Resize;
      return r;
    }
    if (!queue_.empty()) {
      r.input = queue_.front();
      queue_.pop_front();
      return r;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    int ready = poll(fds, WakeFd() >= 0 ? 2 : 1, decoder_.Pending() ? kEscDelayMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      r.event = InputEvent::End;
      return r;
    }
    if (ready == 0) {
      std::vector<TermInput> out;
      decoder_.Flush(out);
      queue_.insert(queue_.end(), out.begin(), out.end());
      continue;
    }
    if (fds[0].revents != 0) {
      bool ended = false;
      ReadBytes(&ended);
      if (ended) {
        r.event = InputEvent::End;
        return r;
      }
    }
  }
}

}  // namespace qb
