// The port listing against real parts: pseudo-terminals, capture files, a
// closed and an open socket, and devices this user may not open. The probe
// sends nothing and changes nothing.
#include "platform/host/ports/port_listing.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/ports/port_fixtures.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"

namespace qbtest {
using namespace qb;
namespace {

// Builds port tables from text, hands them to ProbePorts or ListPorts and compares the name,
// target, state and source that come back with the exact expected text. Real pseudo-terminals,
// files and sockets are set up first, because a state depends on what the system answers at probe
// time. Each table is parsed before the probe, so a test can change what a path leads to in
// between. Process-wide changes (descriptor 0, XDG_CONFIG_HOME, the user) are undone before the
// checks or confined to a child process.
TEST(PortListing, FilesAndSerialLinesAreProbedWithoutBeingTouched) {
  qbtest::TempDir dir;
  qbtest::PtyPeer pty;
  std::filesystem::create_directory(dir / "folder");
  dir.Write("plain", std::string("x"));
  // O_NOCTTY keeps this line from becoming the test's controlling terminal, which would count as
  // the program's own terminal and be refused for COM1. The descriptor stays open across the
  // probe, so both termios readings come from the same line.
  int fd = open(pty.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(fd, &before), 0);

  // The origin is only a label here: together with the line number in the text it gives each
  // source, so COM1 on the fourth line becomes "/etc/qb/ports:4". COM1 asks for non-default
  // settings so that a probe applying them could show in the termios comparison.
  PortTable table =
      TableOf("LPT1 = file:" + (dir / "new.prn") +
                  "\nLPT2 = file:/nonexistent-qb/x.prn\nLPT3 = file:" + (dir / "folder") +
                  "\nCOM1 = " + pty.path() + " 19200 7E1 rtscts\n" +
                  "COM2 = /dev/nonexistent-tty\nCOM3 = " + (dir / "plain") + "\n",
              "/etc/qb/ports");
  std::vector<PortLine> lines = ProbePorts(table, kQuick);
  // Serial targets are listed with their full settings: COM2 gives only a path, yet its target
  // ends in the defaults "9600 8N1 none".
  struct Expected {
    const char* name;
    std::string target, state, source;
  } expected[] = {
      {"LPT1", "file:" + (dir / "new.prn"), "ready", "/etc/qb/ports:1"},
      {"LPT2", "file:/nonexistent-qb/x.prn", "cannot create: No such file or directory",
       "/etc/qb/ports:2"},
      {"LPT3", "file:" + (dir / "folder"), "is a directory", "/etc/qb/ports:3"},
      {"COM1", pty.path() + " 19200 7E1 rtscts", "ready", "/etc/qb/ports:4"},
      {"COM2", "/dev/nonexistent-tty 9600 8N1 none", "no device", "/etc/qb/ports:5"},
      {"COM3", (dir / "plain") + " 9600 8N1 none", "not a serial device", "/etc/qb/ports:6"},
  };
  // Results are matched by position, so the order counts too. A wrong count must stop the test
  // here, as the loop indexes expected by the size of lines.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(lines[i].name, expected[i].name);
    EXPECT_EQ(lines[i].target, expected[i].target);
    EXPECT_EQ(lines[i].state, expected[i].state);
    EXPECT_EQ(lines[i].source, expected[i].source);
  }
  EXPECT_FALSE(dir.Has("new.prn")) << "the probe created the capture file";
  EXPECT_EQ(dir.ReadText("plain"), "x");
  termios after{};
  ASSERT_EQ(tcgetattr(fd, &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  close(fd);
  EXPECT_EQ(pty.Drain(), "") << "the probe wrote to the line";
}

// Names the table allowed that lead to our own terminal by the time of the
// listing: the listing tells why they are busy.
TEST(PortListing, ANameThatLeadsToOurTerminalNowSaysSo) {
  qbtest::PtyPeer own, other;
  qbtest::TempDir dir;
  const std::string link = dir / "printer";
  std::filesystem::create_symlink(other.path(), link);
  // Parsed while the link still leads to the other terminal. The table keeps the path as written,
  // so swapping the link afterwards changes what the same three entries reach.
  PortTable table = TableOf("LPT1 = " + link + "\nLPT2 = file:" + link + "\nCOM1 = " + link + "\n");
  std::filesystem::remove(link);
  std::filesystem::create_symlink(own.path(), link);
  std::vector<PortLine> lines;
  {
    // Having the terminal on descriptor 0 is what makes it the program's own. The block ends that
    // before the checks, and lines is declared outside so that the results survive it.
    FdAs in(own.path(), 0);
    lines = ProbePorts(table, kQuick);
  }
  ASSERT_EQ(lines.size(), 3u);
  const std::string ownTerminal = link + " is this program's own terminal, not ";
  EXPECT_EQ(lines[0].state, ownTerminal + "a printer");
  EXPECT_EQ(lines[1].state, ownTerminal + "a printer");
  EXPECT_EQ(lines[2].state, ownTerminal + "a serial port");
}

TEST(PortListing, ASocketIsConnectedAndClosedWithoutAByte) {
  int closedPort;
  {
    // Only the number outlives this peer. LPT2 then names a port nobody listens on, where a
    // connection is refused at once instead of running into the time limit.
    qbtest::SocketPeer gone(qbtest::SocketPeer::Reset);
    closedPort = gone.port();
  }
  qbtest::SocketPeer open(qbtest::SocketPeer::ReadAll);
  PortTable table = TableOf("LPT1 = socket://127.0.0.1:" + std::to_string(open.port()) +
                                "\nLPT2 = socket://127.0.0.1:" + std::to_string(closedPort) + "\n",
                            "/etc/qb/ports");
  std::vector<PortLine> lines = ProbePorts(table, kQuick);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].state, "ready");
  EXPECT_EQ(lines[1].state, "connection refused");
  // A completed connection is enough for "ready". On a raw printer socket any byte sent could end
  // up on paper.
  EXPECT_EQ(open.Received(), "");
}

TEST(PortListing, TheLayoutAlignsColumnsAndNamesItsSource) {
  qbtest::TempDir dir;
  PortTable table = TableOf("LPT2 = file:" + (dir / "a.prn") + "\nCOM1 = /dev/nonexistent-tty\n",
                            "/etc/qb/ports");
  std::string listing = ListPorts(table, kQuick);
  std::string fileTarget = "file:" + (dir / "a.prn");
  std::string serialTarget = "/dev/nonexistent-tty 9600 8N1 none";
  // The temporary path varies in length, so the column width is computed. The serial target has 34
  // characters; a file target of 30 would get 4 blanks of padding before the two that separate the
  // columns.
  size_t width = std::max(fileTarget.size(), serialTarget.size());
  // The state column is padded as well: "ready" is filled to the 9 characters of "no device", and
  // two separating blanks make six in all.
  EXPECT_EQ(listing,
            "Ports of /etc/qb/ports:\n"
            "LPT2  " +
                fileTarget + std::string(width - fileTarget.size(), ' ') +
                "  ready      /etc/qb/ports:1\n"
                "COM1  " +
                serialTarget + std::string(width - serialTarget.size(), ' ') +
                "  no device  /etc/qb/ports:2\n");
}

// No table and nothing discovered: the listing says where a table goes and
// which manual describes it; an empty table points to the manual.
TEST(PortListing, NoPortsAtAllSaysWhereTheTableGoes) {
  const char* old = getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. After that, old only tells
  // whether the variable was set, so that an unset one is removed again and not left empty.
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/home/me/.config", 1);
  PortTable none;
  none.source = "discovered";
  std::string listing = ListPorts(none);
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(listing,
            "Ports discovered on this machine (no port table):\n  none\n"
            "No port table and no printer or serial device found. Name the ports in "
            "/home/me/.config/quillarbridge/ports or /etc/quillarbridge/ports; see "
            "quillarbridge-ports(5).\n");
  EXPECT_EQ(ListPorts(TableOf("# nothing yet\n", "/etc/qb/ports")),
            "Ports of /etc/qb/ports:\n  none\nSee quillarbridge-ports(5) for the lines of a port "
            "table.\n");
}

// Runs the probe as user nobody in a child process; its lines' states, one per line.
std::string ProbeAsNobody(const PortTable& table) {
  // Giving up root cannot be undone, so the probe runs in a child. The child has its own copy of
  // memory, and its results must come back through a pipe.
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    // The groups go first, since setuid takes away the right to change them. Clearing the
    // supplementary groups matters: a membership of lp inherited from the parent would let the
    // probe open the printer. On failure nothing is written, so the caller's comparison fails on
    // an empty text.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    std::string out;
    for (const PortLine& l : ProbePorts(table, kQuick)) out += l.state + "\n";
    ssize_t n = write(pipeFd[1], out.data(), out.size());
    _exit(n == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  // While the parent holds a write end, read never reports the end of the data and the loop below
  // would hang.
  close(pipeFd[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(pipeFd[0]);
  int status = 0;
  // Waiting comes after reading: a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  return out;
}

TEST(PortListing, ADeviceThisUserMayNotOpenNamesTheGroupThatMay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the probe as another user";
  const group* lp = getgrnam("lp");
  if (!lp) GTEST_SKIP() << "no group lp on this machine";
  qbtest::PtyPeer printer, serial;
  qbtest::TempDir dir;
  // Lets the other user search the directory, so that the refusal of locked.prn comes from the
  // file's own mode.
  chmod(dir.path().c_str(), 0755);
  // Group lp may read and write this device (0660), so joining the group would help and the state
  // names it. The serial line below is 0600, where no group has access and no hint is expected.
  ASSERT_EQ(chown(printer.path().c_str(), 0, lp->gr_gid), 0);
  ASSERT_EQ(chmod(printer.path().c_str(), 0660), 0);
  ASSERT_EQ(chown(serial.path().c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(serial.path().c_str(), 0600), 0);
  dir.Write("locked.prn", std::string());
  // With 0640 group lp may read but not write. Joining it would not make the capture possible, and
  // the expected state has no hint.
  chmod((dir / "locked.prn").c_str(), 0640);
  chown((dir / "locked.prn").c_str(), 0, lp->gr_gid);
  PortTable table = TableOf("LPT1 = " + printer.path() + "\nLPT2 = file:" + (dir / "locked.prn") +
                                "\nCOM1 = " + serial.path() + "\n",
                            "/etc/qb/ports");
  EXPECT_EQ(ProbeAsNobody(table),
            "cannot open: Permission denied (add yourself to group lp)\n"
            "cannot open: Permission denied\n"
            "cannot open: Permission denied\n");
}

}  // namespace
}  // namespace qbtest
