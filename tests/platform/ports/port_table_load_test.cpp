// Reading a port table from files that are not plain tables (a FIFO, a
// directory, a device, a huge value), and keeping our own terminal and the
// system console out of the COM ports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/host/own_terminals.h"
#include "platform/host/port_table.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"

namespace qbtest {
using namespace qb;
namespace {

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

// Makes fd 0 the given terminal for the life of the object.
class StdinAs {
 public:
  explicit StdinAs(const std::string& path) {
    saved_ = dup(0);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    dup2(fd, 0);
    close(fd);
  }
  ~StdinAs() {
    dup2(saved_, 0);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(PortTableTerminals, OurOwnTerminalIsNoSerialPortByAnyName) {
  qbtest::PtyPeer own, other;
  qbtest::TempDir dir;
  std::filesystem::create_symlink(own.path(), dir / "serial-link");
  StdinAs stdinIsOwn(own.path());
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

}  // namespace
}  // namespace qbtest
