// Terminal layer: console text output, cursor, keys, highlight and the run
// environment (driver check, Ctrl-Break vector, port counts, screen set-up).
#include "console/terminal.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace qb {

namespace {

constexpr size_t kFormatBuffer = 512;
constexpr uint16_t kHiddenCursor = 0x2000;
constexpr int kHighlightCells = 15;

// Writes the first two characters of a number given at least two digits, as
// printf's "%02d" cut to two would (7 -> "07", 123 -> "12"); the cursor moves
// come on every key, so without printf.
void PutTwoDigits(uint16_t value, char* out) {
  char digits[8];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  bool one = end - digits == 1;
  out[0] = one ? '0' : digits[0];
  out[1] = one ? digits[0] : digits[1];
}

}  // namespace

// Writes bytes to standard output unchanged.
void WriteText(ConsoleServices& con, std::string_view text) {
  con.WriteStdout(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Formats into a 512-byte buffer and writes what fits (at most 511 bytes).
void WriteFormat(ConsoleServices& con, const char* format, ...) {
  char buffer[kFormatBuffer];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n <= 0) return;
  size_t length =
      static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
  con.WriteStdout(reinterpret_cast<const uint8_t*>(buffer), length);
}

// Cursor position sequence; only the first two digits of each number are used.
void MoveCursor(ConsoleServices& con, uint16_t column, uint16_t row) {
  char sequence[] = "\x1b[00;00H";
  PutTwoDigits(row, sequence + 2);
  PutTwoDigits(column, sequence + 5);
  WriteText(con, std::string_view(sequence, sizeof sequence - 1));
}

// The BEL byte; the console sounds it.
void Beep(ConsoleServices& con) {
  WriteText(con, "\x07");
}

// Keyboard BIOS read: waits for a key.
uint16_t ReadKey(ConsoleServices& con) {
  return con.ReadKeyWord();
}

// Direct console output of one character at the cursor.
void PutChar(ConsoleServices& con, uint8_t ch) {
  con.DirectOutput(ch);
}

// Keeps the cursor shape and position found at start.
void SaveCursor(Program& p) {
  p.term.SavedCursorShape = p.con().GetCursorShape();
  p.term.SavedCursorPos = p.con().GetCursorPosition();
}

// Hides the hardware cursor (start line with bit 5 set).
void HideCursor(Program& p) {
  p.con().SetCursorShape(kHiddenCursor);
}

// Shows the cursor in the shape it had at start.
void ShowCursor(Program& p) {
  p.con().SetCursorShape(p.term.SavedCursorShape);
}

// Puts the cursor back where and how it was at start.
void RestoreCursor(Program& p) {
  p.con().SetCursorPosition(p.term.SavedCursorPos);
  p.con().SetCursorShape(p.term.SavedCursorShape);
}

// Opens the full screen: clear, keep the cursor, hide it, count the ports.
void ScreenStart(Program& p) {
  p.con().BeginFullScreen();
  WriteText(p.con(), "\x1b[2J");
  SaveCursor(p);
  HideCursor(p);
  CountPorts(p);
}

// Serial ports in bits 9-11, parallel ports in bits 14-15 of the equipment word.
void CountPorts(Program& p) {
  uint16_t w = p.con().EquipmentWord();
  p.term.SerialPortCount = static_cast<uint8_t>((w >> 9) & 7);
  p.term.PrinterPortCount = static_cast<uint8_t>((w >> 14) & 3);
}

// Closes the full screen: clear, cursor back, plain screen again.
void ScreenEnd(Program& p) {
  WriteText(p.con(), "\x1b[2J");
  RestoreCursor(p);
  p.con().EndFullScreen();
}

// The console driver's installation check answers 0xFF when it is there.
bool AnsiDriverPresent(Program& p) {
  return p.con().AnsiInstallCheck() == 0xFF;
}

// Keeps the Ctrl-Break vector and installs the handler that does nothing.
void HookBreak(Program& p) {
  p.term.SavedBreakVector = p.con().GetBreakVector();
  p.con().SetBreakVector(kQuietBreakHandler);
}

// Puts the Ctrl-Break vector back.
void UnhookBreak(Program& p) {
  p.con().SetBreakVector(p.term.SavedBreakVector);
}

// Rotates the attribute of each of the 15 cells by four bits, right to left,
// leaving the cursor on the leftmost cell.
void ToggleHighlight(ConsoleServices& con, uint16_t column, uint16_t row) {
  for (int n = kHighlightCells; n >= 1; --n) {
    uint16_t y = static_cast<uint16_t>(row - 1);
    uint16_t x = static_cast<uint16_t>(column - 1 + n - 1);
    con.SetCursorPosition(static_cast<uint16_t>(((y & 0xFF) << 8) | (x & 0xFF)));
    uint16_t cell = con.ReadCellAtCursor();
    uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    con.WriteCellAtCursor(ch, static_cast<uint8_t>((attr << 4) | (attr >> 4)));
  }
}

}  // namespace qb
