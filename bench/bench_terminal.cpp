// Bytes the display system sends to a real terminal (a pseudo-terminal here):
// a full paint of a settings-like screen and one 15-cell highlight toggle,
// each against the number of cells that changed.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console/terminal.h"
#include "model/gb2312.h"
#include "platform/fake/fake_console.h"
#include "platform/host/display/host_display.h"

namespace {

using namespace qb;

// Counts every byte the terminal side receives.
class PtyCounter {
 public:
  // The thread starts inside this initialiser list and runs at once, so it relies on master_,
  // bytes_ and stop_ being declared, and therefore initialised, before thread_.
  explicit PtyCounter(int master) : master_(master), thread_([this] { Run(); }) {}
  // Run sees stop_ after at most one poll timeout, so the join is short. The master descriptor
  // stays open here.
  ~PtyCounter() {
    stop_ = true;
    thread_.join();
  }
  // Waits until no byte has arrived for 100 ms, then returns the total.
  size_t Settled() {
    // Two equal readings 100 ms apart end the wait, so even an idle terminal costs one full sleep.
    // Output that never pauses that long keeps the caller here.
    size_t last = bytes_;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      size_t now = bytes_;
      if (now == last) return now;
      last = now;
    }
  }

 private:
  void Run() {
    char buffer[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      // The 20 ms limit lets the loop look at stop_ again when the terminal is silent; a timeout
      // or a poll error just goes round once more.
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) bytes_ += static_cast<size_t>(n);
    }
  }
  int master_;
  std::atomic<size_t> bytes_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A screen like the settings screen: header, separators, 28 items, help, legend.
void DrawSettingsLike(FakeConsole& con) {
  WriteText(con, "\x1b[2J");
  WriteFormat(con, "%s\r\n", Gb("打印机设置工具"));
  WriteFormat(con, "%36s:%19s:%15s:\r\n", Gb("打印机"), Gb("模式"), Gb("接口"));
  WriteText(con, "\x1b[36m" + std::string(80, '\xCD'));
  MoveCursor(con, 38, 2);
  WriteText(con, "PRINTER-24\x1b[37m");
  for (int s = 0; s < 28; ++s) {
    // The items form two columns of 14: s = 13 lands at column 3, row 17, and s = 14 starts again
    // at column 40, row 4.
    int name = s < 14 ? 3 : 40, value = s < 14 ? 20 : 57;
    uint16_t row = static_cast<uint16_t>(4 + s % 14);
    MoveCursor(con, static_cast<uint16_t>(name), row);
    WriteFormat(con, "%s", Gb("纸张来源设置"));
    MoveCursor(con, static_cast<uint16_t>(value - 2), row);
    WriteText(con, ":");
    MoveCursor(con, static_cast<uint16_t>(value - 1), row);
    WriteFormat(con, " %s   ", Gb("自动进纸"));
  }
  WriteText(con, "\x1b[36m\x1b[18;1H" + std::string(80, '\xCD'));
  WriteText(con, "\x1b[19;1H\x1b[33m");
  WriteFormat(con, "%-5s:\r\n", Gb("帮助"));
  WriteText(con, "\x1b[36m\x1b[22;1H" + std::string(80, '\xCD') + "\x1b[37m");
  WriteText(con, "\x1b[20;1H");
  WriteText(con, Gb("选择打印机的进纸方式。"));
  WriteText(con, "\x1b[23;1H\x1b[33m");
  WriteFormat(con, "%-3s:%13s:%11s:%12s:%18s:", "F1", "F2", "F3", "F4", "F5");
  WriteText(con, "\x1b[37m");
}

// Cells that differ between two screens.
int ChangedCells(const TextScreen& a, const TextScreen& b) {
  int n = 0;
  for (int y = 0; y < kScreenRows; ++y)
    for (int x = 0; x < kScreenColumns; ++x) {
      const TextCell &p = a.At(x, y), &q = b.At(x, y);
      // The joined tests give 0 or 1, so a cell whose character and attribute both differ still
      // counts once.
      n += p.ch != q.ch || p.attr != q.attr || p.show != q.show;
    }
  return n;
}

// Paints and reports the bytes sent and the cells changed since the last paint.
void Measure(const char* what, HostDisplay& display, PtyCounter& counter, const TextScreen& now,
             TextScreen& before) {
  // Settling first keeps late bytes of an earlier step, such as the display's start, out of this
  // paint's figure.
  size_t start = counter.Settled();
  display.Paint(now);
  size_t bytes = counter.Settled() - start;
  int cells = ChangedCells(before, now);
  std::printf("%-28s %6zu bytes  %5d cells changed  %6.2f bytes/cell\n", what, bytes, cells,
              cells ? static_cast<double>(bytes) / cells : 0.0);
  // The next call compares against this screen, so the order of the calls in main decides what
  // each line reports.
  before = now;
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_ALL, "C.UTF-8");
  // The final 0 keeps a TERM that is already set.
  setenv("TERM", "xterm-256color", 0);
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 1;
  }
  // Counting begins before the display starts because the reader also drains the pty, whose full
  // buffer would block the writer.
  PtyCounter counter(master);
  FILE* out = fdopen(slave, "w");
  // The duplicate gives each stream its own descriptor, so both can be closed separately at the
  // end.
  FILE* in = fdopen(dup(slave), "r");
  HostDisplay display;
  if (!display.Start(out, in)) {
    std::fprintf(stderr, "cannot start the display on the pseudo-terminal\n");
    return 1;
  }
  std::printf("terminal %s, locale %s\n", std::getenv("TERM"), nl_langinfo(CODESET));
  FakeConsole con;
  TextScreen before = con.Screen();
  Measure("first paint (blank)", display, counter, con.Screen(), before);
  DrawSettingsLike(con);
  Measure("full settings screen", display, counter, con.Screen(), before);
  Measure("paint with no change", display, counter, con.Screen(), before);
  ToggleHighlight(con, 3, 4);
  Measure("highlight on (15 cells)", display, counter, con.Screen(), before);
  ToggleHighlight(con, 3, 4);
  ToggleHighlight(con, 3, 5);
  Measure("highlight moved down a row", display, counter, con.Screen(), before);
  // The screen itself is unchanged here, so the next line reports 0 cells and 0.00 bytes per cell
  // whatever is sent.
  display.Invalidate();
  Measure("repaint (Ctrl-L)", display, counter, con.Screen(), before);
  // The display was started on both streams, so it stops before they are closed.
  display.Stop();
  std::fclose(in);
  std::fclose(out);
  return 0;
}
