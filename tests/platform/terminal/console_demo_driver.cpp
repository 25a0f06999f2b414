// A small program for the end-to-end test of the host console: draws a
// frame, a separator, Chinese text and a highlight with the terminal
// operations, then shows the key word of every key until Esc.
#include <cstdio>
#include <string>

#include "console/terminal.h"
#include "model/gb2312.h"
#include "platform/host/terminal/host_console.h"
#include "platform/host/terminal/host_locale.h"
#include "tests/support/null_services.h"
#include "tests/support/rules_of.h"

namespace {

using namespace qb;

// The screen: title, separator, frame with two names, Chinese text, highlight.
void DrawDemo(Program& p) {
  ConsoleServices& con = p.con();
  WriteText(con, "\x1b[1;1H");
  WriteText(con, Gb("打印机设置工具"));
  WriteText(con, "\x1b[36m\x1b[3;1H");
  WriteText(con, std::string(80, '\xCD'));
  WriteText(con, "\x1b[37m\x1b[5;1H\xC9" + std::string(78, '\xCD') + "\xBB");
  WriteText(con, "\x1b[6;1H\xBA" + std::string(78, ' ') + "\xBA");
  WriteText(con, "\x1b[7;1H\xC8" + std::string(78, '\xCD') + "\xBC");
  MoveCursor(con, 3, 6);
  WriteFormat(con, "%s", Gb("打印机"));
  MoveCursor(con, 18, 6);
  WriteFormat(con, "%s", Gb("和图然技"));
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
  qbtest::NoFiles files;
  qbtest::NoPorts ports;
  Platform platform{con, files, ports};
  Program p(platform, qbtest::RulesOf(qb::ProgramKind::Livedsk));
  if (!AnsiDriverPresent(p)) {
    WriteFormat(con, "%s", Gb("在系统中没有ANSI.SYS文件。"));
    return 0;
  }
  HookBreak(p);
  ScreenStart(p);
  DrawDemo(p);
  for (;;) {
    uint16_t word = ReadKey(con);
    if (word == key::Esc) break;
    if ((word & 0xFF) == 'q') OverwriteWithQuotes(con);
    ShowKey(con, word);
  }
  ScreenEnd(p);
  UnhookBreak(p);
  WriteFormat(con, "%s", Gb("打印机设置被改变了。"));
  return 0;
}
