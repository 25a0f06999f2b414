// A small program for the end-to-end test of the host console: draws a
// frame, a separator, Chinese text and a highlight through the console
// services alone (as the programs' terminal operations do), then shows the
// key word of every key until Esc.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host/terminal/host_console.h"
#include "platform/host/terminal/host_locale.h"
#include "platform/textmode/gb2312_table.h"
#include "platform/textmode/utf8.h"

namespace {

using namespace qb;

constexpr uint16_t kHiddenCursor = 0x2000;  // start line with bit 5 set

// The GB2312 bytes of a UTF-8 text (ASCII as it is).
std::string Gb(std::string_view utf8) {
  std::string out;
  for (size_t at = 0, length = 0; at < utf8.size(); at += length) {
    char32_t code = DecodeUtf8(utf8, at, &length);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    uint16_t pair = UnicodeToGb2312(code);
    out.push_back(static_cast<char>(pair >> 8));
    out.push_back(static_cast<char>(pair & 0xFF));
  }
  return out;
}

// Writes the bytes to the console stream.
void WriteText(ConsoleServices& con, std::string_view text) {
  con.WriteStdout(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Writes a formatted text to the console stream.
void WriteFormat(ConsoleServices& con, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) WriteText(con, std::string_view(buffer, std::min<size_t>(n, sizeof buffer - 1)));
}

// Moves the cursor to the 1-based column and row.
void MoveCursor(ConsoleServices& con, int column, int row) {
  WriteFormat(con, "\x1b[%02d;%02dH", row, column);
}

// Swaps the colours of the 15 cells from the column on the row through the
// cell calls, right to left, leaving the cursor on the leftmost cell.
void ToggleHighlight(ConsoleServices& con, int column, int row) {
  for (int n = 15; n >= 1; --n) {
    con.SetCursorPosition(static_cast<uint16_t>(((row - 1) << 8) | (column - 1 + n - 1)));
    uint16_t cell = con.ReadCellAtCursor();
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    con.WriteCellAtCursor(static_cast<uint8_t>(cell & 0xFF),
                          static_cast<uint8_t>((attr << 4) | (attr >> 4)));
  }
}

// The screen: title, separator, frame with two names, Chinese text, highlight.
void DrawDemo(ConsoleServices& con) {
  WriteText(con, "\x1b[1;1H");
  WriteText(con, Gb("打印机设置工具"));
  WriteText(con, "\x1b[36m\x1b[3;1H");
  WriteText(con, std::string(80, '\xCD'));
  WriteText(con, "\x1b[37m\x1b[5;1H\xC9" + std::string(78, '\xCD') + "\xBB");
  WriteText(con, "\x1b[6;1H\xBA" + std::string(78, ' ') + "\xBA");
  WriteText(con, "\x1b[7;1H\xC8" + std::string(78, '\xCD') + "\xBC");
  MoveCursor(con, 3, 6);
  WriteFormat(con, "%s", Gb("打印机").c_str());
  MoveCursor(con, 18, 6);
  WriteFormat(con, "%s", Gb("和图然技").c_str());
  ToggleHighlight(con, 18, 6);
  WriteText(con, "\x1b[10;1H\x1b[33m");
  WriteFormat(con, "%-3s:", "F2");
  WriteText(con, "\x1b[37m");
  WriteText(con, Gb("退出"));
  WriteText(con, "\x1b[14;1HABCDEFGHIJ");
}

// Writes curly quotes (one column wide on the terminal, two cells on the
// screen) over the ASCII text of row 14.
void OverwriteWithQuotes(ConsoleServices& con) {
  WriteText(con, "\x1b[14;1H");
  WriteText(con, Gb("“开”"));
}

// Shows the last key word on row 12.
void ShowKey(ConsoleServices& con, uint16_t word) {
  WriteText(con, "\x1b[12;1H\x1b[K");
  WriteFormat(con, "key %04X", word);
}

}  // namespace

int main() {
  std::string unusable;
  PrepareLocale(unusable);  // as the programs' start does, before the console is made
  HostConsole con;
  if (con.AnsiInstallCheck() != 0xFF) {
    WriteFormat(con, "%s", Gb("在系统中没有ANSI.SYS文件。").c_str());
    return 0;
  }
  uint32_t breakVector = con.GetBreakVector();
  con.SetBreakVector(kQuietBreakHandler);
  con.BeginFullScreen();
  WriteText(con, "\x1b[2J");
  uint16_t shape = con.GetCursorShape();
  uint16_t position = con.GetCursorPosition();
  con.SetCursorShape(kHiddenCursor);
  (void)con.EquipmentWord();  // the programs count their ports here
  DrawDemo(con);
  for (;;) {
    uint16_t word = con.ReadKeyWord();
    if (word == 0x011B) break;  // Esc
    if ((word & 0xFF) == 'q') OverwriteWithQuotes(con);
    ShowKey(con, word);
  }
  WriteText(con, "\x1b[2J");
  con.SetCursorPosition(position);
  con.SetCursorShape(shape);
  con.EndFullScreen();
  con.SetBreakVector(breakVector);
  WriteFormat(con, "%s", Gb("打印机设置被改变了。").c_str());
  return 0;
}
