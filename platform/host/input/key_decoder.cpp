// The key decoder: a small state machine over the bytes a terminal sends.
#include "platform/host/input/key_decoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <string_view>
#include <utility>

namespace qb {

namespace {

constexpr uint8_t kEsc = 0x1B;

// True for a CSI parameter or intermediate byte.
bool IsCsiMiddle(uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}

// True for a CSI final byte.
bool IsCsiFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// True for a printable ASCII byte (what may follow Esc as Alt, or SS3).
bool IsPrintable(uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}

// The sequences of the common terminals, before terminfo adds its own.
struct Builtin {
  std::string_view bytes{};
  TermKey key{};
  uint8_t function = 0;
};
constexpr Builtin kBuiltins[] = {
    // Cursor keys, normal and application mode.
    {"\x1b[A", TermKey::Up, 0},
    {"\x1b[B", TermKey::Down, 0},
    {"\x1b[C", TermKey::Right, 0},
    {"\x1b[D", TermKey::Left, 0},
    {"\x1bOA", TermKey::Up, 0},
    {"\x1bOB", TermKey::Down, 0},
    {"\x1bOC", TermKey::Right, 0},
    {"\x1bOD", TermKey::Left, 0},
    // Home and End as VT220, rxvt, xterm and its application mode send them.
    {"\x1b[1~", TermKey::Home, 0},
    {"\x1b[7~", TermKey::Home, 0},
    {"\x1b[H", TermKey::Home, 0},
    {"\x1bOH", TermKey::Home, 0},
    {"\x1b[4~", TermKey::End, 0},
    {"\x1b[8~", TermKey::End, 0},
    {"\x1b[F", TermKey::End, 0},
    {"\x1bOF", TermKey::End, 0},
    // The editing keypad.
    {"\x1b[2~", TermKey::Ins, 0},
    {"\x1b[3~", TermKey::Del, 0},
    {"\x1b[5~", TermKey::PgUp, 0},
    {"\x1b[6~", TermKey::PgDn, 0},
    {"\x1b[Z", TermKey::BackTab, 0},
    {"\x1bOM", TermKey::Enter, 0},
    // F1-F4 as xterm sends them.
    {"\x1bOP", TermKey::Function, 1},
    {"\x1bOQ", TermKey::Function, 2},
    {"\x1bOR", TermKey::Function, 3},
    {"\x1bOS", TermKey::Function, 4},
    // F1-F12 as VT220, PuTTY and rxvt send them.
    {"\x1b[11~", TermKey::Function, 1},
    {"\x1b[12~", TermKey::Function, 2},
    {"\x1b[13~", TermKey::Function, 3},
    {"\x1b[14~", TermKey::Function, 4},
    {"\x1b[15~", TermKey::Function, 5},
    {"\x1b[17~", TermKey::Function, 6},
    {"\x1b[18~", TermKey::Function, 7},
    {"\x1b[19~", TermKey::Function, 8},
    {"\x1b[20~", TermKey::Function, 9},
    {"\x1b[21~", TermKey::Function, 10},
    {"\x1b[23~", TermKey::Function, 11},
    {"\x1b[24~", TermKey::Function, 12},
    // F1-F5 of the Linux console.
    {"\x1b[[A", TermKey::Function, 1},
    {"\x1b[[B", TermKey::Function, 2},
    {"\x1b[[C", TermKey::Function, 3},
    {"\x1b[[D", TermKey::Function, 4},
    {"\x1b[[E", TermKey::Function, 5},
};

// The built-in sequences sorted by their bytes, for a binary search; where a
// sequence is listed twice the later entry holds. Sorted when compiled.
struct SortedBuiltins {
  std::array<Builtin, std::size(kBuiltins)> items{};
  size_t count = 0;
};
constexpr SortedBuiltins SortBuiltins() {
  std::array<std::pair<Builtin, size_t>, std::size(kBuiltins)> all{};
  for (size_t i = 0; i < all.size(); ++i) all[i] = {kBuiltins[i], i};
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.first.bytes != b.first.bytes ? a.first.bytes < b.first.bytes : a.second < b.second;
  });
  SortedBuiltins out;
  for (const auto& [b, index] : all) {
    if (out.count > 0 && out.items[out.count - 1].bytes == b.bytes)
      out.items[out.count - 1] = b;
    else
      out.items[out.count++] = b;
  }
  return out;
}
constexpr SortedBuiltins kSortedBuiltins = SortBuiltins();

// The digit of Alt with it in the eight-bit meta form that xterm sends by
// default (the eighth bit set: Alt+1 is U+00B1 ... Alt+9 U+00B9, Alt+0
// U+00B0); 0 for any other character.
char32_t MetaDigit(char32_t ch) {
  return ch >= 0xB0 && ch <= 0xB9 ? U'0' + (ch - 0xB0) : 0;
}

}  // namespace

// A named key as an input.
TermInput NamedInput(TermKey key, uint8_t function) {
  TermInput in;
  in.key = key;
  in.function = function;
  return in;
}

uint32_t SequenceHash(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// The slot of added_ that holds bytes, or the empty one where they would go.
KeyDecoder::Added& KeyDecoder::SlotOf(std::string_view bytes) {
  size_t mask = added_.size() - 1;
  for (size_t i = SequenceHash(bytes) & mask;; i = (i + 1) & mask)
    if (!added_[i].used || added_[i].bytes == bytes) return added_[i];
}

void KeyDecoder::AddSequence(const std::string& bytes, const TermInput& input) {
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kEsc) return;
  // Kept at most half full, so that a search ends at an empty slot soon.
  if (2 * (addedCount_ + 1) > added_.size()) {
    std::vector<Added> old = std::move(added_);
    added_.assign(std::max<size_t>(64, 2 * old.size()), Added{});
    for (Added& a : old)
      if (a.used) SlotOf(a.bytes) = std::move(a);
  }
  Added& slot = SlotOf(bytes);
  if (!slot.used) ++addedCount_;
  slot = Added{bytes, input, true};
}

// The input a whole sequence stands for: one added (they hold over the
// built-in ones), else a built-in one; false when it is none.
bool KeyDecoder::Lookup(const std::string& bytes, TermInput* input) {
  if (addedCount_ > 0) {
    const Added& slot = SlotOf(bytes);
    if (slot.used) {
      *input = slot.input;
      return true;
    }
  }
  const Builtin* first = kSortedBuiltins.items.data();
  const Builtin* last = first + kSortedBuiltins.count;
  const Builtin* b =
      std::lower_bound(first, last, std::string_view(bytes),
                       [](const Builtin& x, std::string_view v) { return x.bytes < v; });
  if (b == last || b->bytes != bytes) return false;
  *input = NamedInput(b->key, b->function);
  return true;
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, std::vector<TermInput>& out) {
  for (size_t i = 0; i < count; ++i) Byte(bytes[i], out);
}

void KeyDecoder::Emit(std::vector<TermInput>& out, const TermInput& in) {
  out.push_back(in);
}

void KeyDecoder::EmitChar(std::vector<TermInput>& out, char32_t ch, bool alt) {
  TermInput in;
  in.ch = ch;
  in.alt = alt;
  out.push_back(in);
}

// A character that came as one key on its own: an eight-bit meta digit is
// Alt with that digit.
void KeyDecoder::EmitKey(std::vector<TermInput>& out, char32_t ch) {
  char32_t digit = MetaDigit(ch);
  EmitChar(out, digit != 0 ? digit : ch, digit != 0);
}

// Bytes held for a character that did not come whole: one byte stands
// alone as a key, several for themselves.
void KeyDecoder::EmitHeld(std::vector<TermInput>& out, const std::string& held) {
  if (held.size() == 1) {
    EmitKey(out, static_cast<uint8_t>(held[0]));
    return;
  }
  for (char h : held) EmitChar(out, static_cast<uint8_t>(h), false);
}

// A byte with nothing held: Esc starts a sequence, ASCII is a character,
// a high byte starts a character in the locale's encoding.
void KeyDecoder::Ground(uint8_t b, std::vector<TermInput>& out) {
  state_ = State::kGround;
  held_.clear();
  overlong_ = false;
  if (b == kEsc) {
    state_ = State::kEscape;
    held_.push_back(static_cast<char>(kEsc));
    return;
  }
  if (b < 0x80) {
    EmitChar(out, b, false);
    return;
  }
  mb_ = {};
  state_ = State::kText;
  Byte(b, out);
}

// The whole sequence held: its key, or Unknown.
void KeyDecoder::FinishSequence(std::vector<TermInput>& out) {
  TermInput in = NamedInput(TermKey::Unknown);
  if (!overlong_) Lookup(held_, &in);
  Emit(out, in);
  state_ = State::kGround;
  held_.clear();
  overlong_ = false;
}

// One byte in the current state.
void KeyDecoder::Byte(uint8_t b, std::vector<TermInput>& out) {
  switch (state_) {
    case State::kGround:
      Ground(b, out);
      return;
    case State::kEscape:
      if (b == '[') {
        state_ = State::kCsi;
        held_ += static_cast<char>(b);
      } else if (b == 'O') {
        state_ = State::kSs3;
        held_ += static_cast<char>(b);
      } else if (IsPrintable(b)) {
        state_ = State::kGround;
        held_.clear();
        EmitChar(out, b, true);
      } else {
        EmitChar(out, kEsc, false);  // Esc, then the byte on its own
        Ground(b, out);
      }
      return;
    case State::kCsi:
      if (held_.size() == 2 && b == '[') {
        state_ = State::kCsiLinux;
        held_ += static_cast<char>(b);
      } else if (IsCsiMiddle(b)) {
        if (held_.size() < kMaxHeld)
          held_ += static_cast<char>(b);
        else
          overlong_ = true;
      } else if (IsCsiFinal(b)) {
        held_ += static_cast<char>(b);
        FinishSequence(out);
      } else {
        Emit(out, NamedInput(TermKey::Unknown));  // broken off: unknown, then the byte
        Ground(b, out);
      }
      return;
    case State::kCsiLinux:
    case State::kSs3:
      if (IsPrintable(b)) {
        held_ += static_cast<char>(b);
        FinishSequence(out);
      } else {
        Emit(out, NamedInput(TermKey::Unknown));
        Ground(b, out);
      }
      return;
    case State::kText: {
      wchar_t wc = 0;
      char c = static_cast<char>(b);
      size_t r = std::mbrtowc(&wc, &c, 1, &mb_);
      if (r == static_cast<size_t>(-2)) {
        if (held_.size() < MB_LEN_MAX) {
          held_ += c;
          return;
        }
        r = static_cast<size_t>(-1);
      }
      if (r == static_cast<size_t>(-1)) {
        // Not a character of the locale: the bytes held so far stand for
        // themselves, and this byte starts afresh (or stands alone).
        std::string before = held_;
        state_ = State::kGround;
        held_.clear();
        mb_ = {};
        if (before.empty()) {
          EmitKey(out, b);
        } else {
          EmitHeld(out, before);
          Ground(b, out);
        }
        return;
      }
      state_ = State::kGround;
      held_.clear();
      EmitKey(out, static_cast<char32_t>(wc));
      return;
    }
  }
}

// What is held when no further byte came: Esc alone is Esc, Esc with "[" or
// "O" is Alt with it, a longer start of a sequence is Unknown, and the bytes
// of a cut-short character stand for themselves (one alone is a key).
void KeyDecoder::Flush(std::vector<TermInput>& out) {
  switch (state_) {
    case State::kGround:
      break;
    case State::kEscape:
      EmitChar(out, kEsc, false);
      break;
    case State::kCsi:
    case State::kSs3:
      if (held_.size() == 2)
        EmitChar(out, static_cast<uint8_t>(held_[1]), true);
      else
        Emit(out, NamedInput(TermKey::Unknown));
      break;
    case State::kCsiLinux:
      Emit(out, NamedInput(TermKey::Unknown));
      break;
    case State::kText:
      EmitHeld(out, held_);
      break;
  }
  state_ = State::kGround;
  held_.clear();
  overlong_ = false;
  mb_ = {};
}

}  // namespace qb
