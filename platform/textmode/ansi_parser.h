// The console driver stand-in: interprets the DOS standard-output byte stream
// (cursor positioning and moves, save/restore, erasures, colours, BEL, CR, LF,
// BS, TAB) into writes on a TextScreen; how consecutive high bytes are shown
// is GbStretch's. It only ever calls into the screen; nothing calls back into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/textmode/gb_stretch.h"
#include "platform/textmode/text_screen.h"

namespace qb {

class AnsiParser {
 public:
  explicit AnsiParser(TextScreen& screen);

  // Interprets bytes of the standard-output stream ("\n" arrives as CR LF).
  void Write(const uint8_t* bytes, size_t count);
  // Direct console output: draws one byte at the cursor and advances it,
  // without interpreting escape sequences.
  void WriteDirect(uint8_t ch);
  // Video BIOS write of a character and attribute at the cursor (cursor stays).
  // Rewriting a cell with its own character keeps how it is shown.
  void WriteCell(uint8_t ch, uint8_t attr);
  // Ends the current stretch of consecutive bytes: something other than the
  // stream (a BIOS call) moved the cursor or touched the screen.
  void EndStretch() { stretch_.End(); }
  // Number of BEL bytes interpreted so far.
  uint64_t BellCount() const { return bells_; }

 private:
  static constexpr size_t kMaxParams = 16;
  enum class State : uint8_t { kText, kEscape, kSequence };

  void Byte(uint8_t b);
  void Control(uint8_t b);
  void SequenceByte(uint8_t b);
  void Execute(uint8_t final);
  void SelectGraphics();
  void SyncAttribute();
  int Param(size_t i, int fallback) const;
  void Put(uint8_t b, bool stretch);
  size_t PutRun(const uint8_t* bytes, size_t count);
  void PutPair(uint8_t lead, uint8_t trail);
  void Advance();
  void LineFeed();
  void Detach(int x, int y);
  void EraseToEnd();

  TextScreen& screen_;
  State state_ = State::kText;
  int params_[kMaxParams] = {};
  size_t paramCount_ = 0;
  bool paramStarted_ = false;
  bool privateMode_ = false;
  int savedX_ = 0, savedY_ = 0;
  uint64_t bells_ = 0;
  // Graphic rendition; the screen's attribute is computed from these.
  uint8_t fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false, concealed_ = false;
  // How the consecutive high bytes being written are shown.
  GbStretch stretch_;
};

}  // namespace qb
