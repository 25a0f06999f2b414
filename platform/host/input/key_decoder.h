// Terminal input bytes to named keys and characters, as a pure decoder: an
// escape sequence is always taken whole (CSI up to its final byte, SS3 with
// its one byte), known ones become keys, unknown ones one Unknown key; Esc
// followed by a character is Alt with it, and so is a digit in the eight-bit
// meta form (U+00B0-U+00B9) that comes as one key on its own; a lone Esc
// needs the caller's timeout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/input/host_keymap.h"

namespace qb {

class KeyDecoder {
 public:
  // A decoder that knows the common terminals' sequences.
  KeyDecoder() = default;
  // Adds (or replaces) a sequence, such as one terminfo gives for $TERM.
  void AddSequence(const std::string& bytes, const TermInput& input);
  // Decodes bytes; finished inputs are appended to out, a started one is kept.
  void Feed(const uint8_t* bytes, size_t count, std::vector<TermInput>& out);
  // True while bytes wait for more: an Esc, a sequence or a character cut short.
  bool Pending() const { return !held_.empty(); }
  // No more bytes came in time: what is held becomes inputs (a lone Esc is Esc).
  void Flush(std::vector<TermInput>& out);

 private:
  enum class State : uint8_t { kGround, kEscape, kCsi, kCsiLinux, kSs3, kText };
  void Byte(uint8_t b, std::vector<TermInput>& out);
  void Ground(uint8_t b, std::vector<TermInput>& out);
  void FinishSequence(std::vector<TermInput>& out);
  void Emit(std::vector<TermInput>& out, const TermInput& in);
  void EmitChar(std::vector<TermInput>& out, char32_t ch, bool alt);
  void EmitKey(std::vector<TermInput>& out, char32_t ch);
  void EmitHeld(std::vector<TermInput>& out, const std::string& held);

  static constexpr size_t kMaxHeld = 64;
  // The sequences added to the built-in ones (they hold over those), in a
  // table searched by their hash: a power of two of slots, or none.
  struct Added {
    std::string bytes;
    TermInput input;
    bool used = false;
  };
  std::vector<Added> added_;
  size_t addedCount_ = 0;
  Added& SlotOf(std::string_view bytes);
  bool Lookup(const std::string& bytes, TermInput* input);
  State state_ = State::kGround;
  std::string held_;
  bool overlong_ = false;  // the sequence grew past kMaxHeld: unknown whatever it ends in
  std::mbstate_t mb_{};
};

// The named key of a TermKey, as an input.
TermInput NamedInput(TermKey key, uint8_t function = 0);

// A hash of a key sequence's bytes (FNV-1a), equal for equal sequences.
uint32_t SequenceHash(std::string_view bytes);

}  // namespace qb
