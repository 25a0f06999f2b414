// The console on a Linux terminal: the console stand-in on a text-mode
// screen, painted by the display system while the full screen is active;
// plain converted text on the shell screen before and after it; keys from
// the terminal as BIOS key words; raw mode while Ctrl-Break is hooked.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/display/host_display.h"
#include "platform/host/input/host_keys.h"
#include "platform/host/terminal/host_plain.h"
#include "platform/platform.h"
#include "platform/textmode/ansi_parser.h"
#include "platform/textmode/text_screen.h"

namespace qb {

class HostConsole : public ConsoleServices {
 public:
  // Made once the locale is settled (PrepareLocale): its plain output writes
  // in the locale's encoding.
  HostConsole();
  ~HostConsole() override;
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // The BIOS equipment word that CountPorts reads (from the port table).
  void SetEquipmentWord(uint16_t word) { equipment_ = word; }
  // The text-mode screen the programs draw on.
  const TextScreen& Screen() const { return screen_; }
  // Why the last AnsiInstallCheck found no terminal to drive (one line of
  // English), or "" when it found one.
  const std::string& DriveFailure() const { return driveFailure_; }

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
  void ApplyBreakMode();
  void PaintNow();
  uint16_t PlainReadKey();
  [[noreturn]] void InputGone();

  TextScreen screen_;
  AnsiParser parser_{screen_};
  HostDisplay display_;
  std::unique_ptr<PlainOutput> plain_;
  std::unique_ptr<TerminalReader> reader_;
  std::string driveFailure_;
  termios savedModes_{};
  bool haveSavedModes_ = false;
  bool fullScreen_ = false;
  uint64_t bellsShown_ = 0;
  uint16_t equipment_ = 0;
  uint32_t breakVector_;
};

}  // namespace qb
