// Terminal input: bytes from standard input through the key decoder.
#include "platform/host/input/host_keys.h"

#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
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

// A key capability of the current entry: its sequence and its index in
// terminfo's string table, by which its long name is found.
struct KeyString {
  const char* bytes;
  size_t length;
  int index;
};

// Every key capability the current entry has (their short names start with
// k), read from its table of strings by index as term.h's own capability
// names read it, rather than looked up by name one by one.
std::vector<KeyString> KeyStrings() {
  std::vector<KeyString> keys;
  const TERMTYPE* type = reinterpret_cast<const TERMTYPE*>(cur_term);
  if (type == nullptr) return keys;
  for (int i = 0; i < STRCOUNT; ++i) {
    const char* bytes = type->Strings[i];
    if (strnames[i][0] != 'k' || bytes == nullptr || bytes == reinterpret_cast<const char*>(-1) ||
        *bytes == '\0')
      continue;
    keys.push_back(KeyString{bytes, std::strlen(bytes), i});
  }
  return keys;
}

// True when ncurses gives key.bytes to the key capability at key.index: no
// capability whose long name sorts after it has the same sequence (ncurses
// binds them in that order, the last one winning; extended capabilities
// never take a bound sequence over). Most pairs differ in length or in the
// last byte, which are compared first.
bool KeepsSequence(const KeyString& key, const std::vector<KeyString>& all) {
  size_t last = key.length - 1;
  for (const KeyString& other : all) {
    if (other.length != key.length || other.bytes[last] != key.bytes[last] ||
        other.index == key.index || std::memcmp(other.bytes, key.bytes, last) != 0)
      continue;
    if (std::strcmp(strfnames[other.index], strfnames[key.index]) > 0) return false;
  }
  return true;
}

// The ncurses key code of a terminfo key capability we use, or 0.
int CodeOfCapability(const char* name) {
  if (name[0] == 'k' && name[1] == 'f' && name[2] >= '1' && name[2] <= '9') {
    int n = name[2] - '0';
    if (name[3] >= '0' && name[3] <= '9' && name[4] == '\0')
      n = n * 10 + (name[3] - '0');
    else if (name[3] != '\0')
      return 0;
    return n <= 24 ? KEY_F(n) : 0;
  }
  if (name[0] != 'k') return 0;
  for (const KeyCapability& key : kOtherKeys)
    if (name[1] == key.name[1] && std::strcmp(name, key.name) == 0) return key.code;
  return 0;
}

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

std::vector<TerminfoKey> TerminfoKeys() {
  std::vector<TerminfoKey> keys;
  std::vector<KeyString> all = KeyStrings();
  // Capabilities that share a sequence share its hash: sorted by it, each
  // key is weighed only against the few others of the same hash.
  std::vector<std::pair<uint32_t, uint16_t>> order(all.size());
  for (size_t i = 0; i < all.size(); ++i)
    order[i] = {SequenceHash(std::string_view(all[i].bytes, all[i].length)),
                static_cast<uint16_t>(i)};
  std::sort(order.begin(), order.end());
  std::vector<bool> loses(all.size(), false);
  for (size_t a = 0; a < order.size();) {
    size_t b = a + 1;
    while (b < order.size() && order[b].first == order[a].first) ++b;
    if (b - a > 1) {
      std::vector<KeyString> same;
      for (size_t k = a; k < b; ++k) same.push_back(all[order[k].second]);
      for (size_t k = a; k < b; ++k)
        loses[order[k].second] = !KeepsSequence(all[order[k].second], same);
    }
    a = b;
  }
  for (size_t i = 0; i < all.size(); ++i) {
    int code = CodeOfCapability(strnames[all[i].index]);
    if (code != 0 && !loses[i])
      keys.push_back(TerminfoKey{std::string(all[i].bytes, all[i].length), code});
  }
  return keys;
}

// Each key's sequence from the terminfo entry, where ncurses would bind that
// sequence to the key: a sequence that two key capabilities share goes to
// the one whose long name (key_...) sorts last.
void TerminalReader::LoadTerminfoKeys() {
  for (const TerminfoKey& key : TerminfoKeys()) decoder_.AddSequence(key.bytes, NamedKey(key.code));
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
  decoder_.Feed(buffer, static_cast<size_t>(n), queue_);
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
    if (head_ < queue_.size()) {
      r.input = queue_[head_++];
      return r;
    }
    queue_.clear();  // all taken: the space is used again
    head_ = 0;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    int ready = poll(fds, WakeFd() >= 0 ? 2 : 1, decoder_.Pending() ? kEscDelayMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      r.event = InputEvent::End;
      return r;
    }
    if (ready == 0) {
      decoder_.Flush(queue_);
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
