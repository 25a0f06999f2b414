// Reading a port table from files that are not plain tables (a FIFO, a
// directory, a device, a huge value), and keeping our own terminal and the
// system console out of the COM ports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/host/ports/port_table.h"
#include "platform/host/terminal/own_terminals.h"
#include "tests/platform/ports/port_fixtures.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"

namespace qbtest {
using namespace qb;
namespace {

// A small file's text, empty when it cannot be read.
std::string ReadAllText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PortTableFile, OnlyARegularFileIsReadAndNothingBlocks) {
  qbtest::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path, error;
  } cases[] = {
      {dir / "fifo", dir / "fifo: not a regular file"},
      {dir / "folder", dir / "folder: is a directory"},
      {"/dev/zero", "/dev/zero: not a regular file"},
  };
  for (const Case& c : cases) {
    PortTable t;
    std::string error;
    EXPECT_FALSE(LoadPortTableFrom(c.path, t, error));
    EXPECT_EQ(error, c.error);
  }
}

// A user table that is a FIFO would have hung the start before the screen came up.
TEST(PortTableFile, AUserTableThatIsAFifoIsRefused) {
  qbtest::TempDir dir;
  std::filesystem::create_directories(dir / "quillarbridge");
  ASSERT_EQ(mkfifo((dir / "quillarbridge/ports").c_str(), 0600), 0);
  const char* old = getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  PortTable t;
  std::string error;
  EXPECT_FALSE(LoadPortTable(t, error));
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(error, dir / "quillarbridge/ports: not a regular file");
}

TEST(PortTableFile, ALongValueIsCutInTheMessageAndTheTableFileNameIsEscaped) {
  qbtest::TempDir dir;
  std::string name = "po\x1brts";
  dir.Write(name, "LPT1 = " + std::string(60000, 'x') + "\n");
  PortTable t;
  std::string error;
  EXPECT_FALSE(LoadPortTableFrom(dir / name, t, error));
  EXPECT_EQ(error.rfind(dir / "po\\x1brts:1: unknown target '" + std::string(60, 'x') + "…'", 0),
            0u)
      << error;
  EXPECT_LT(error.size(), 300u);
}

TEST(PortTableTerminals, OurOwnTerminalIsNoSerialPortByAnyName) {
  qbtest::PtyPeer own, other;
  qbtest::TempDir dir;
  std::filesystem::create_symlink(own.path(), dir / "serial-link");
  FdAs stdinIsOwn(own.path(), 0);
  for (const std::string& path : {own.path(), dir / "serial-link"}) {
    PortTable t;
    std::string error;
    EXPECT_FALSE(ParsePortTable("COM2 = " + path + " 9600\n", "ports", t, error)) << path;
    EXPECT_EQ(error, "ports:1: " + path + " is this program's own terminal, not a serial port");
  }
  PortTable t;
  std::string error;
  EXPECT_TRUE(ParsePortTable("COM2 = " + other.path() + "\n", "ports", t, error)) << error;
}

// A table line's verdict: empty when accepted, else the error without "ports:1: ".
std::string Verdict(const std::string& line) {
  PortTable t;
  std::string error;
  if (ParsePortTable(line + "\n", "ports", t, error)) return "";
  return error.rfind("ports:1: ", 0) == 0 ? error.substr(9) : error;
}

// The rules of the serial ports hold for printers and capture files too: no
// disk, not our own terminal by any name, not the console; a pty the user
// named, the null device and capture files stay allowed.
TEST(PortTableTerminals, PrintersAndCaptureFilesAreNeverADiskOurTerminalOrTheConsole) {
  qbtest::PtyPeer own, other;
  qbtest::TempDir dir;
  std::filesystem::create_symlink(own.path(), dir / "printer-link");
  std::filesystem::create_symlink("/dev/tty", dir / "tty-link");
  bool disk = mknod((dir / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
  const std::string ownTerminal = " is this program's own terminal, not a printer";
  struct Case {
    std::string line, verdict;
  } cases[] = {
      {"LPT1 = /dev/tty", "/dev/tty" + ownTerminal},
      {"LPT2 = file:/dev/tty", "/dev/tty" + ownTerminal},
      {"LPT3 = " + dir / "tty-link", dir / "tty-link" + ownTerminal},
      {"LPT1 = " + own.path(), own.path() + ownTerminal},
      {"LPT1 = file:" + dir / "printer-link", dir / "printer-link" + ownTerminal},
      {"LPT1 = /dev/stdout", "/dev/stdout" + ownTerminal},
      {"LPT2 = file:/proc/self/fd/1", "/proc/self/fd/1" + ownTerminal},
      {"LPT1 = /dev/console", "/dev/console is the system console, not a printer"},
      {"LPT3 = file:/dev/console", "/dev/console is the system console, not a printer"},
      {"LPT1 = " + other.path(), ""},
      {"LPT2 = /dev/null", ""},
      {"LPT3 = file:/dev/null", ""},
      {"LPT1 = file:" + dir / "capture.prn", ""},
  };
  std::vector<std::string> verdicts;
  {
    FdAs in(own.path(), 0), out(own.path(), 1);
    for (const Case& c : cases) verdicts.push_back(Verdict(c.line));
  }
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(verdicts[i], cases[i].verdict) << cases[i].line;
  if (!disk) GTEST_SKIP() << "no block device node could be made here (needs root)";
  for (const char* form : {"LPT1 = ", "LPT1 = file:", "COM1 = "})
    EXPECT_EQ(Verdict(form + dir / "disk"), dir / "disk" + " is a block device (a disk), not " +
                                                (form[0] == 'C' ? "a serial port" : "a printer"));
}

TEST(PortTableTerminals, TheActiveConsolesAreNoSerialPortsAndAreNotDiscovered) {
  std::ifstream active("/sys/class/tty/console/active");
  for (std::string name; active >> name;) {
    std::string path = "/dev/" + name;
    EXPECT_EQ(RoleOfTerminal(path), TerminalRole::Console) << path;
    PortTable t;
    std::string error;
    EXPECT_FALSE(ParsePortTable("COM1 = " + path + "\n", "ports", t, error)) << path;
  }
  for (const auto& [n, target] : DiscoverPorts().com)
    EXPECT_EQ(RoleOfTerminal(target.path), TerminalRole::None) << target.path;
}

// The controlling terminal is our own even when no standard descriptor is on it.
TEST(PortTableTerminals, TheControllingTerminalIsOurOwnWithoutAStandardDescriptorOnIt) {
  qbtest::PtyPeer controlling;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (setsid() < 0 || null < 0) _exit(2);
    int fd = open(controlling.path().c_str(), O_RDWR);  // becomes the controlling terminal
    if (fd < 0) _exit(3);
    for (int std = 0; std <= 2; ++std) dup2(null, std);
    close(fd);
    _exit(RoleOfTerminal(controlling.path()) == TerminalRole::OwnTerminal ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not taken as our own terminal";
}

// The virtual consoles (/dev/tty0 to /dev/tty63) are the console; the serial
// ports that share their major number (/dev/ttyS*) are not, unless active.
TEST(PortTableTerminals, TheVirtualConsolesAreTheConsole) {
  for (unsigned n : {0u, 1u, 63u})
    EXPECT_EQ(RoleOfDevice(makedev(4, n)), TerminalRole::Console) << n;
  const std::string active = ReadAllText("/sys/class/tty/console/active");
  for (unsigned n : {64u, 65u, 70u}) {
    if (active.find("ttyS" + std::to_string(n - 64)) == std::string::npos) {
      EXPECT_EQ(RoleOfDevice(makedev(4, n)), TerminalRole::None) << n;
    }
  }
}

}  // namespace
}  // namespace qbtest
