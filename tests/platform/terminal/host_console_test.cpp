// The host console in a child process whose standard input and output are a
// pseudo-terminal or not: why the terminal cannot be driven (a one-line
// reason when the installation check fails), texts on the shell ending with
// a line end, and the full screen's set-up: its exact first bytes, one read
// of the terminal's description, and the terminal modes during and after it.
#include "platform/host/terminal/host_console.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host/display/term_param.h"
#include "platform/host/terminal/host_locale.h"

namespace qbtest {
using namespace qb;
namespace {

// In a child: stdin and stdout on a pty (or stdin on /dev/null), TERM as
// given (nullptr unsets it); returns "<check result> <DriveFailure>".
std::string CheckInChild(const char* term, bool inputIsTerminal) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
  int report[2];
  if (pipe(report) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    int input = inputIsTerminal ? slave : open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    if (term)
      setenv("TERM", term, 1);
    else
      unsetenv("TERM");
    std::string out;
    {
      HostConsole console;
      out = std::to_string(console.AnsiInstallCheck()) + " " + console.DriveFailure();
    }
    ssize_t ignored = write(report[1], out.data(), out.size());
    (void)ignored;
    _exit(0);
  }
  close(report[1]);
  close(slave);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(report[0]);
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  return out;
}

TEST(DriveFailure, SaysWhyTheTerminalCannotBeDriven) {
  struct Case {
    const char* term;
    bool inputIsTerminal;
    const char* expected;
  } cases[] = {
      {"xterm", true, "255 "},
      {"xterm", false, "0 standard input is not a terminal"},
      {nullptr, true, "0 TERM is not set, so the terminal type is unknown"},
      {"", true, "0 TERM is not set, so the terminal type is unknown"},
      {"no-such-terminal", true,
       "0 the terminal type 'no-such-terminal' is not in the terminfo database"},
      {"dumb", true, "0 the terminal type 'dumb' cannot position the cursor"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckInChild(c.term, c.inputIsTerminal), c.expected) << (c.term ? c.term : "(unset)");
}

TEST(ShellText, ATextWrittenWithoutTheFullScreenEndsWithALineEnd) {
  struct Case {
    std::string written, shown;
  } cases[] = {
      {"\xD4\xDA\xCF\xB5\xCD\xB3", "在系统\n"},  // message 15's start, no line end
      {"done\r\n", "done\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      dup2(out[1], STDOUT_FILENO);
      std::string unusable;
      PrepareLocale(unusable);
      {
        HostConsole console;
        console.WriteStdout(reinterpret_cast<const uint8_t*>(c.written.data()), c.written.size());
      }
      _exit(0);
    }
    close(out[1]);
    std::string shown;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) shown.append(buffer, n);
    close(out[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(shown, c.shown) << testing::PrintToString(c.written);
  }
}

// A terminfo string of the current entry without its delay padding, or ""
// when it has none.
std::string Capability(const char* name) {
  char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? std::string() : WithoutPadding(s);
}

// Reads the master side until the child writes a report line on its pipe
// (or ends); every terminal byte that came is appended to screen.
std::string AwaitReport(int master, int report, std::string& screen) {
  std::string line;
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {report, POLLIN, 0}};
    if (poll(fds, 2, 5000) <= 0) return line + " (timed out)";
    char buffer[4096];
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) screen.append(buffer, static_cast<size_t>(n));
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(report, buffer, sizeof buffer);
      if (n <= 0) return line;
      line.append(buffer, static_cast<size_t>(n));
      if (line.back() == '\n') return line;
    }
  }
}

// What one full-screen session did on a pseudo-terminal.
struct Session {
  std::string bytes;     // everything the console wrote to the terminal
  std::string expected;  // the set-up the entry gives: enacs smcup sgr0 rmir am smkx smm civis
  std::string report;    // "same" when the probe's entry was the one the screen used
  termios before{}, during{}, after{};
};

// In a child on a pty with TERM as given: the driver check, Ctrl-Break hooked
// (raw mode), the full screen begun and ended, as the programs do it.
Session RunSession(const char* term) {
  Session s;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return s;
  tcgetattr(master, &s.before);
  int report[2], go[2];
  if (pipe(report) != 0 || pipe(go) != 0) return s;
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    close(go[1]);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", term, 1);
    std::string unusable;
    PrepareLocale(unusable);
    auto say = [&](const std::string& text) {
      ssize_t ignored = write(report[1], text.data(), text.size());
      (void)ignored;
    };
    {
      HostConsole console;
      if (console.AnsiInstallCheck() != 0xFF) say("no terminal\n");
      TERMINAL* probed = cur_term;
      console.SetBreakVector(kQuietBreakHandler);
      console.BeginFullScreen();
      bool am = tigetflag("am") > 0;
      std::string expected = Capability("enacs") + Capability("smcup") + Capability("sgr0") +
                             Capability("rmir") + Capability(am ? "smam" : "rmam") +
                             Capability("smkx") + Capability("smm") + Capability("civis");
      say((cur_term == probed ? "same " : "another ") + expected + "\n");
      char c;
      ssize_t ignored = read(go[0], &c, 1);
      console.EndFullScreen();
      say("ended\n");
      ignored = read(go[0], &c, 1);
      (void)ignored;
    }
    _exit(0);
  }
  close(slave);
  close(report[1]);
  close(go[0]);
  s.report = AwaitReport(master, report[0], s.bytes);
  tcgetattr(master, &s.during);
  if (s.report.rfind("same ", 0) == 0 || s.report.rfind("another ", 0) == 0) {
    s.expected = s.report.substr(s.report.find(' ') + 1);
    s.expected.pop_back();
    s.report = s.report.substr(0, s.report.find(' '));
  }
  ssize_t ignored = write(go[1], "g", 1);
  AwaitReport(master, report[0], s.bytes);
  tcgetattr(master, &s.after);
  ignored = write(go[1], "g", 1);
  (void)ignored;
  close(go[1]);
  AwaitReport(master, report[0], s.bytes);
  waitpid(child, nullptr, 0);
  close(report[0]);
  close(master);
  return s;
}

// The full screen starts with the terminal put in a known state and nothing
// else: no scroll region of a screen of another size (as a library set-up for
// a one-line screen once sent), and it reads the terminal's description once,
// in the check that decides whether it can start.
TEST(FullScreen, ItsFirstBytesAreTheSetUpAloneFromTheEntryTheCheckRead) {
  for (const char* term :
       {"xterm-256color", "xterm", "screen-256color", "vt100", "linux", "ansi", "xterm-color"}) {
    Session s = RunSession(term);
    EXPECT_EQ(s.report, "same") << term << ": the full screen read the description again";
    ASSERT_FALSE(s.expected.empty()) << term;
    EXPECT_EQ(s.bytes.substr(0, s.expected.size()), s.expected)
        << term << ": " << testing::PrintToString(s.bytes);
    EXPECT_EQ(s.bytes.find("\x1b[1;1r"), std::string::npos) << term;
  }
}

// While the full screen is up the terminal is in raw mode (Ctrl-C, Ctrl-Z and
// Ctrl-S are keys), one byte at a time without echo or CR translation; at its
// end every mode is as it was.
TEST(FullScreen, RawModesWhileItIsUpAndTheShellsModesAfter) {
  Session s = RunSession("xterm-256color");
  ASSERT_FALSE(s.expected.empty()) << "the session did not start";
  EXPECT_EQ(s.during.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_EQ(s.during.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
  EXPECT_EQ(s.during.c_oflag & ONLCR, 0u);
  EXPECT_EQ(s.during.c_cc[VMIN], 1);
  EXPECT_EQ(s.during.c_cc[VTIME], 0);
  EXPECT_EQ(s.after.c_iflag, s.before.c_iflag);
  EXPECT_EQ(s.after.c_oflag, s.before.c_oflag);
  EXPECT_EQ(s.after.c_lflag, s.before.c_lflag);
  EXPECT_EQ(s.after.c_cflag, s.before.c_cflag);
}

}  // namespace
}  // namespace qbtest
