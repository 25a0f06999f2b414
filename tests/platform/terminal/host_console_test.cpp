// The host console in a child process whose standard input and output are a
// pseudo-terminal or not: why the terminal cannot be driven (a one-line
// reason when the installation check fails), and texts on the shell ending
// with a line end.
#include "platform/host/terminal/host_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

}  // namespace
}  // namespace qbtest
