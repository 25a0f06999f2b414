// Terminal layer: console text output, cursor, keys, highlight, run environment.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/program.h"

namespace qb {

// Writes bytes to standard output (through the ANSI driver).
void WriteText(ConsoleServices& con, std::string_view text);
// printf-style write to standard output (formatted into at most 512 bytes).
void WriteFormat(ConsoleServices& con, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// ESC "[%2.2s;%2.2sH" with the row and column each formatted "%02d".
void MoveCursor(ConsoleServices& con, uint16_t column, uint16_t row);
// Writes BEL.
void Beep(ConsoleServices& con);
// Waits for a key and returns its KeyCode.
uint16_t ReadKey(ConsoleServices& con);
// Direct console output of one character at the cursor.
void PutChar(ConsoleServices& con, uint8_t ch);
void SaveCursor(Program& p);
void HideCursor(Program& p);
void ShowCursor(Program& p);
void RestoreCursor(Program& p);
void ScreenStart(Program& p);
void CountPorts(Program& p);
void ScreenEnd(Program& p);
[[nodiscard]] bool AnsiDriverPresent(Program& p);
void HookBreak(Program& p);
void UnhookBreak(Program& p);
// Swaps foreground and background of the 15 cells from (column, row).
void ToggleHighlight(ConsoleServices& con, uint16_t column, uint16_t row);

// Key words.
namespace key {
inline constexpr uint16_t Esc = 0x011B, Enter = 0x1C0D, Backspace = 0x0E08, F1 = 0x3B00,
                          F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00, F10 = 0x4400,
                          Up = 0x4800, PgUp = 0x4900, Left = 0x4B00, Right = 0x4D00, Down = 0x5000,
                          PgDn = 0x5100;
}  // namespace key

}  // namespace qb
