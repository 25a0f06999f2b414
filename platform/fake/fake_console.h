// The scripted console for tests: a script of key words, every console byte
// captured in order, and the same text-mode screen to inspect.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "platform/textmode/text_screen.h"

namespace qb {

// Thrown by ReadKeyWord when the key script is used up (ends a test's run).
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("key script exhausted") {}
};

class FakeConsole : public ConsoleServices {
 public:
  FakeConsole();
  ~FakeConsole() override;

  // ---- Test controls ----
  void PushKeys(std::initializer_list<uint16_t> keys);
  void PushKey(uint16_t key);
  size_t KeysLeft() const { return keys_.size(); }
  // Every byte written to standard output since the start (or the last TakeOutput).
  const std::string& Output() const { return output_; }
  // Returns the captured standard-output bytes and clears them.
  std::string TakeOutput();
  // Bytes written by direct console output, in order.
  const std::string& DirectBytes() const { return direct_; }
  // Number of BEL bytes written to standard output since the start.
  int BeepCount() const { return beeps_; }
  const TextScreen& Screen() const;
  TextScreen& Screen();
  void SetEquipmentWord(uint16_t word) { equipment_ = word; }
  void SetAnsiPresent(bool present) { ansiPresent_ = present; }
  bool InFullScreen() const { return fullScreen_; }
  int FullScreenBegins() const { return begins_; }
  int FullScreenEnds() const { return ends_; }
  uint32_t BreakVector() const { return breakVector_; }

  // ---- ConsoleServices ----
  void WriteStdout(const uint8_t* bytes, size_t count) override;
  void DirectOutput(uint8_t ch) override;
  uint16_t GetCursorShape() override;
  uint16_t GetCursorPosition() override;
  void SetCursorShape(uint16_t cx) override;
  void SetCursorPosition(uint16_t dx) override;
  uint16_t ReadCellAtCursor() override;
  void WriteCellAtCursor(uint8_t ch, uint8_t attr) override;
  uint16_t ReadKeyWord() override;
  uint8_t AnsiInstallCheck() override;
  uint32_t GetBreakVector() override;
  void SetBreakVector(uint32_t vector) override;
  uint16_t EquipmentWord() override;
  void BeginFullScreen() override;
  void EndFullScreen() override;

 private:
  struct Impl;
  Impl* impl_;  // the ANSI interpreter and its screen
  std::deque<uint16_t> keys_;
  std::string output_;
  std::string direct_;
  int beeps_ = 0;
  uint16_t equipment_ = 0x4200;  // one parallel port, one serial port
  bool ansiPresent_ = true;
  bool fullScreen_ = false;
  int begins_ = 0, ends_ = 0;
  uint32_t breakVector_ = 0xF000FF53u;
};

}  // namespace qb
