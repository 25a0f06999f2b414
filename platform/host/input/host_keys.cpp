// Terminal input: bytes from standard input through the key decoder.
#include "platform/host/input/host_keys.h"

#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/terminal/host_wake.h"

namespace qb {

namespace {

constexpr int kEscDelayMs = 25;

// The ncurses key codes besides F1-F24 whose terminfo sequences we take, with
// the terminfo capability that holds each.
struct KeyCapability {
  int code;
  const char* name;
};
constexpr KeyCapability kOtherKeys[] = {
    {KEY_UP, "kcuu1"},  {KEY_DOWN, "kcud1"}, {KEY_LEFT, "kcub1"}, {KEY_RIGHT, "kcuf1"},
    {KEY_PPAGE, "kpp"}, {KEY_NPAGE, "knp"},  {KEY_HOME, "khome"}, {KEY_END, "kend"},
    {KEY_IC, "kich1"},  {KEY_DC, "kdch1"},   {KEY_ENTER, "kent"}, {KEY_BACKSPACE, "kbs"},
    {KEY_BTAB, "kcbt"}};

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

// Each key's sequence from terminfo, where ncurses binds that sequence to
// the key (key_defined: a sequence two capabilities share is taken once, for
// the key ncurses gives it). keybound would give the same, but searches all
// of ncurses' key table on every call: a tenth of the first screen's work.
void TerminalReader::LoadTerminfoKeys() {
  auto load = [this](int code, const char* capability) {
    char* bytes = tigetstr(capability);
    if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1)) return;
    if (key_defined(bytes) == code) decoder_.AddSequence(bytes, NamedKey(code));
  };
  for (int f = 1; f <= 24; ++f) load(KEY_F(f), ("kf" + std::to_string(f)).c_str());
  for (const KeyCapability& key : kOtherKeys) load(key.code, key.name);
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
