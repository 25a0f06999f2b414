// The Linux ports against real targets: capture files, devices, a full disk, socket
// printers that read, stall or reset, a serial line on a pseudo-terminal, and
// data files in the current directory.
#include "platform/host/ports/host_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/host/ports/port_targets.h"
#include "tests/platform/ports/port_fixtures.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"

namespace qbtest {
using namespace qb;
namespace {

using qbtest::PtyPeer;
using qbtest::SocketPeer;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Stream(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7 + 3));
  return s;
}

TEST(HostPrinter, CaptureFileGetsEveryJobAppended) {
  qbtest::TempDir dir;
  HostPorts ports(TableOf("LPT1 = file:" + (dir / "capture.prn") + "\n"), kQuick);
  PortTarget out;
  EXPECT_TRUE(Send(out, ports, "first\n"));
  EXPECT_TRUE(Send(out, ports, Stream(3000)));
  EXPECT_EQ(ReadAll(dir / "capture.prn"), "first\n" + Stream(3000));
}

// A printer stream handed over in pieces reaches its capture file in one
// write call, whole (the bytes are buffered, not written piece by piece).
TEST(HostPrinter, AStreamInPiecesIsOneWriteCall) {
  qbtest::TempDir dir;
  HostPorts ports(TableOf("LPT1 = file:" + (dir / "capture.prn") + "\n"), kQuick);
  PortTarget out;
  std::string stream = Stream(60 * 1024);
  uint64_t before = ports.Counters().writeCalls;
  EXPECT_TRUE(Send(out, ports, stream));
  EXPECT_EQ(ports.Counters().writeCalls - before, 1u);
  EXPECT_EQ(ReadAll(dir / "capture.prn"), stream);
}

// Small pieces are buffered and a large block goes out straight from the
// caller: whatever the mix, the bytes arrive in order, the buffered ones first.
TEST(HostPrinter, PiecesAndLargeBlocksArriveInOrder) {
  struct Case {
    std::vector<size_t> pieces;
    uint64_t writes;
  } cases[] = {{{100, 100, 8000, 50}, 3}, {{8000, 9000}, 2}, {{10, 65535}, 2}, {{4095, 1}, 1}};
  for (const Case& c : cases) {
    qbtest::TempDir dir;
    HostPorts ports(TableOf("LPT1 = file:" + (dir / "capture.prn") + "\n"), kQuick);
    PortTarget out;
    ASSERT_TRUE(out.Open(ports));
    std::string sent;
    for (size_t n : c.pieces) {
      std::string piece = Stream(n + sent.size()).substr(sent.size());
      out.Write(ports, reinterpret_cast<const uint8_t*>(piece.data()), n);
      sent += piece;
    }
    EXPECT_TRUE(out.Close(ports));
    EXPECT_EQ(ReadAll(dir / "capture.prn"), sent) << c.pieces.size() << " pieces";
    EXPECT_EQ(ports.Counters().writeCalls, c.writes) << c.pieces.size() << " pieces";
  }
}

// A regular file named as a device (file: was meant) is busy and left as it was.
TEST(HostPrinter, PortsThatCannotOpenAreBusy) {
  qbtest::TempDir dir;
  dir.Write("old.prn", std::vector<uint8_t>(100, 'o'));
  HostPorts ports(TableOf("LPT1 = file:/nonexistent-dir/x.prn\nLPT2 = " + (dir / "old.prn") +
                          "\nLPT3 = /dev/nonexistent-lp\n"),
                  kQuick);
  for (uint8_t lpt : {0, 1, 2}) EXPECT_EQ(ports.PrinterStatus(lpt) & 0x80, 0) << int(lpt);
  EXPECT_EQ(ports.PrinterPrint(1, 'x') & 0x80, 0);
  EXPECT_TRUE(ports.PrinterFinish(0));  // nothing was opened
  EXPECT_TRUE(ports.PrinterFinish(1));
  EXPECT_EQ(ReadAll(dir / "old.prn"), std::string(100, 'o'));
}

// A character device whose driver has no printer status (a pseudo-terminal,
// the null device) is not asked for it: it is ready and gets the stream whole.
TEST(HostPrinter, DevicesWithoutPrinterStatusAreReadyAndWritten) {
  PtyPeer pty;
  termios raw;
  int line = open(pty.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(line, 0);
  tcgetattr(line, &raw);
  cfmakeraw(&raw);
  tcsetattr(line, TCSANOW, &raw);  // the bytes reach the other side as they were written
  close(line);
  HostPorts ports(TableOf("LPT1 = " + pty.path() + "\nLPT2 = /dev/null\n"), kQuick);
  PortTarget out;
  EXPECT_TRUE(Send(out, ports, Stream(1000)));
  EXPECT_EQ(pty.Drain(), Stream(1000));
  out.lpt = 1;
  EXPECT_TRUE(Send(out, ports, Stream(1000)));
}

// The table allowed the names; by the time of the send they lead to our own
// terminal: the port is busy and the terminal gets nothing.
TEST(HostPrinter, ANameThatLeadsToOurTerminalAtTheSendIsBusy) {
  PtyPeer own, other;
  qbtest::TempDir dir;
  std::filesystem::create_symlink(other.path(), dir / "printer");
  HostPorts ports(
      TableOf("LPT1 = " + (dir / "printer") + "\nLPT2 = file:" + (dir / "printer") + "\n"), kQuick);
  std::filesystem::remove(dir / "printer");
  std::filesystem::create_symlink(own.path(), dir / "printer");
  uint8_t status[2];
  {
    FdAs in(own.path(), 0);
    for (uint8_t lpt : {0, 1}) {
      status[lpt] = ports.PrinterStatus(lpt);
      ports.PrinterPrint(lpt, 'x');
      ports.PrinterFinish(lpt);
    }
  }
  EXPECT_EQ(status[0] & 0x80, 0);
  EXPECT_EQ(status[1] & 0x80, 0);
  EXPECT_EQ(own.Drain(), "");
}

// A capture file that fills up in the middle of a stream goes back to the
// length it had: no partial stream stays at its end.
TEST(HostPrinter, ACaptureFileThatFillsUpIsCutBackToItsOldLength) {
  qbtest::TempDir dir;
  const std::string old(100, 'o');
  dir.Write("capture.prn", old);
  HostPorts ports(TableOf("LPT1 = file:" + (dir / "capture.prn") + "\n"), kQuick);
  PortTarget out;
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = old.size() + 96;  // room for 96 of the 193 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool sent = Send(out, ports, Stream(193));
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(sent);
  EXPECT_EQ(ReadAll(dir / "capture.prn"), old);
  EXPECT_TRUE(Send(out, ports, "next"));
  EXPECT_EQ(ReadAll(dir / "capture.prn"), old + "next");
}

TEST(HostPrinter, FullDiskIsAFailedSend) {
  HostPorts ports(TableOf("LPT1 = file:/dev/full\n"), kQuick);
  PortTarget out;
  EXPECT_FALSE(Send(out, ports, "settings"));
}

TEST(HostPrinter, SocketPrinterReceivesTheWholeJob) {
  SocketPeer peer(SocketPeer::ReadAll);
  HostPorts ports(TableOf("LPT2 = socket://127.0.0.1:" + std::to_string(peer.port()) + "\n"),
                  kQuick);
  PortTarget out;
  out.lpt = 1;
  EXPECT_TRUE(Send(out, ports, Stream(100000)));
  EXPECT_EQ(peer.Received(), Stream(100000));
}

TEST(HostPrinter, SocketPrinterThatStallsOrResetsFailsWithinTheLimit) {
  for (SocketPeer::Mode mode : {SocketPeer::Stall, SocketPeer::Reset}) {
    SocketPeer peer(mode);
    HostPorts ports(TableOf("LPT1 = socket://127.0.0.1:" + std::to_string(peer.port()) + "\n"),
                    kQuick);
    PortTarget out;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Send(out, ports, Stream(2000))) << mode;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_LT(ms, 3000) << mode;
  }
}

// A peer that ends its side after 10 bytes, before our end of the stream, did
// not take the stream, though its system acknowledged every byte.
TEST(HostPrinter, APeerThatEndsItsSideBeforeOurEndIsAFailedSend) {
  SocketPeer peer(SocketPeer::HalfClose);
  HostPorts ports(TableOf("LPT1 = socket://127.0.0.1:" + std::to_string(peer.port()) + "\n"),
                  kQuick);
  ASSERT_NE(ports.PrinterStatus(0) & 0x80, 0);
  std::string first = Stream(5000);  // a block this large goes out at once
  ports.PrinterPrintBytes(0, reinterpret_cast<const uint8_t*>(first.data()), first.size());
  ASSERT_TRUE(peer.WaitEnded());
  ports.PrinterPrintBytes(0, reinterpret_cast<const uint8_t*>("rest"), 4);
  EXPECT_FALSE(ports.PrinterFinish(0));
}

// A slow target that keeps taking bytes is not given up, however long the
// whole stream takes: each byte taken starts the stall limit afresh.
TEST(HostPorts, ASlowTargetThatKeepsTakingBytesGetsTheWholeStream) {
  const PortLimits limits{500, 300};
  const std::string stream = Stream(300 * 1024);  // over a second at either reader's pace
  {
    SocketPeer peer(SocketPeer::SlowRead);
    HostPorts ports(TableOf("LPT1 = socket://127.0.0.1:" + std::to_string(peer.port()) + "\n"),
                    limits);
    PortTarget out;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Send(out, ports, stream)) << "socket";
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    EXPECT_EQ(peer.Received(), stream) << "socket";
  }
  {
    PtyPeer pty;
    HostPorts ports(TableOf("COM1 = " + pty.path() + " 115200\n"), limits);
    PortTarget out;
    out.kind = PortTarget::Com;
    pty.ReadSlowly();
    EXPECT_TRUE(Send(out, ports, stream)) << "serial line";
    EXPECT_EQ(pty.Stop(), stream) << "serial line";
  }
}

TEST(HostPrinter, SocketWithoutListenerIsBusy) {
  int port;
  {
    SocketPeer closed(SocketPeer::Reset);
    port = closed.port();
  }
  HostPorts ports(TableOf("LPT1 = socket://127.0.0.1:" + std::to_string(port) + "\n"), kQuick);
  EXPECT_EQ(ports.PrinterStatus(0) & 0x80, 0);
}

TEST(HostSerial, PseudoTerminalLineGetsTheBytesUnchanged) {
  PtyPeer pty;
  HostPorts ports(TableOf("COM1 = " + pty.path() + " 19200 8N1\n"), kQuick);
  PortTarget out;
  out.kind = PortTarget::Com;
  std::string bytes = std::string("\x1B\x01@QMX G K = V \n\r\x00\xFF", 19);
  EXPECT_TRUE(Send(out, ports, bytes));
  EXPECT_EQ(pty.Drain(), bytes);
}

// True when two line settings are the same in every flag, speed and control character.
bool SameLine(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b) &&
         cfgetispeed(&a) == cfgetispeed(&b) && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// While a send writes, the line has the table's settings, whatever another
// program left behind on it (mark parity, odd parity, two stop bits, hardware
// and XON/XOFF flow, IXANY); asking whether the line is ready changes nothing,
// and the old settings are back once the send has closed it. A pseudo-terminal
// always holds 8 bits without parity, so the character size and the parity
// enable bit cannot be seen here; every other bit can.
TEST(HostSerial, TableSettingsHoldOnlyWhileASendWrites) {
  struct Case {
    const char* options;
    speed_t speed;
    bool odd, twoStops, rtscts, xonxoff;
  };
  const Case cases[] = {
      {"9600 8N1", B9600, false, false, false, false},
      {"19200 7E1 rtscts", B19200, false, false, true, false},
      {"115200 7O2 xonxoff", B115200, true, true, false, true},
      {"2400 8E1 none", B2400, false, false, false, false},
  };
  for (const Case& c : cases) {
    PtyPeer pty;
    int fd = open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios odd{};
    ASSERT_EQ(tcgetattr(fd, &odd), 0);
    odd.c_cflag |= CMSPAR | PARENB | PARODD | CSTOPB | CRTSCTS;
    odd.c_iflag |= IXON | IXOFF | IXANY;
    cfsetospeed(&odd, B4800);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &odd), 0);
    termios before{};  // what the line holds of those settings
    ASSERT_EQ(tcgetattr(fd, &before), 0);

    HostPorts ports(TableOf("COM1 = " + pty.path() + " " + c.options + "\n"), kQuick);
    SCOPED_TRACE(c.options);
    termios t{};
    // The probe of the interface cycle: open, ask, close.
    uint16_t h = ports.OpenDevice("COM1");
    ASSERT_NE(h, 0);
    EXPECT_EQ(ports.OutputStatus(h), 0xFF);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    EXPECT_TRUE(SameLine(t, before)) << "settings changed by opening for a probe";
    EXPECT_TRUE(ports.Close(h));
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    EXPECT_TRUE(SameLine(t, before)) << "settings changed by a probe";
    // A send.
    h = ports.OpenDevice("COM1");
    ASSERT_NE(h, 0);
    EXPECT_EQ(ports.Write(h, reinterpret_cast<const uint8_t*>("x"), 1), 1);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    termios after{};
    EXPECT_TRUE(ports.Close(h));
    ASSERT_EQ(tcgetattr(fd, &after), 0);
    EXPECT_TRUE(SameLine(after, before)) << "old settings not put back after the send";
    close(fd);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ(t.c_cflag & CMSPAR, 0u);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtscts);
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonxoff);
    EXPECT_EQ(t.c_iflag & IXANY, 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_EQ(t.c_oflag & OPOST, 0u);  // raw: bytes go out unchanged
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  }
}

// What the line holds while a send writes to a COM port with the given table options.
termios LineDuringASend(const std::string& options) {
  PtyPeer pty;
  HostPorts ports(TableOf("COM1 = " + pty.path() + " " + options + "\n"), kQuick);
  termios t{};
  int fd = open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  uint16_t h = ports.OpenDevice("COM1");
  EXPECT_EQ(ports.Write(h, reinterpret_cast<const uint8_t*>("x"), 1), 1) << options;
  EXPECT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_TRUE(ports.Close(h)) << options;
  close(fd);
  return t;
}

// Every speed and every character format the table takes is what the line
// gets. A pseudo-terminal always holds 8 bits without parity, so the size and
// the parity enable are checked on the settings the send puts on the line.
TEST(HostSerial, EverySpeedAndFormatOfTheTableIsSetOnTheLine) {
  const std::pair<const char*, speed_t> speeds[] = {
      {"300", B300},     {"600", B600},       {"1200", B1200},    {"2400", B2400},
      {"4800", B4800},   {"9600", B9600},     {"19200", B19200},  {"38400", B38400},
      {"57600", B57600}, {"115200", B115200}, {"230400", B230400}};
  for (const auto& [speed, want] : speeds) {
    termios t = LineDuringASend(speed);
    EXPECT_EQ(cfgetospeed(&t), want) << speed;
    EXPECT_EQ(cfgetispeed(&t), want) << speed;
  }
  for (char bits : {'7', '8'})
    for (char parity : {'N', 'E', 'O'})
      for (char stops : {'1', '2'}) {
        const std::string format{bits, parity, stops};
        SCOPED_TRACE(format);
        termios line = LineDuringASend(format);
        EXPECT_EQ((line.c_cflag & PARODD) != 0, parity == 'O');
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, stops == '2');
        termios t = RawLineSettings(termios{},
                                    TableOf("COM1 = /dev/null " + format + "\n").com.at(1).serial);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(bits == '7' ? CS7 : CS8));
        EXPECT_EQ((t.c_cflag & PARENB) != 0, parity != 'N');
        EXPECT_EQ((t.c_cflag & PARODD) != 0, parity == 'O');
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, stops == '2');
      }
}

TEST(HostSerial, LineNobodyReadsIsGivenUp) {
  PtyPeer pty;
  HostPorts ports(TableOf("COM1 = " + pty.path() + "\n"), kQuick);
  uint16_t h = ports.OpenDevice("COM1");
  ASSERT_NE(h, 0);
  std::string big = Stream(256 * 1024);
  long taken = ports.Write(h, reinterpret_cast<const uint8_t*>(big.data()), big.size());
  bool closed = ports.Close(h);
  EXPECT_TRUE(taken < 0 || !closed);
}

TEST(HostSerial, OnlyTableNamesOpen) {
  PtyPeer pty;
  HostPorts ports(TableOf("COM2 = " + pty.path() + "\nCOM3 = /dev/nonexistent-tty\n"), kQuick);
  for (const char* name : {"COM1", "COM3", "COM10", "LPT1", "PRN", ""})
    EXPECT_EQ(ports.OpenDevice(name), 0) << name;
  uint16_t h = ports.OpenDevice("com2");
  EXPECT_NE(h, 0);
  EXPECT_EQ(ports.OutputStatus(h), 0xFF);
  EXPECT_TRUE(ports.Close(h));
  EXPECT_FALSE(ports.Close(h));
}

TEST(HostPorts, NoResidentProgramAnswers) {
  HostPorts ports(PortTable{}, kQuick);
  uint8_t bl = 7;
  EXPECT_EQ(ports.Multiplex(0x4FB1, 0, &bl), 0x4FB1);
  EXPECT_EQ(bl, 7);
}

// Runs a test body in a fresh temporary directory as the current directory.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  qbtest::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(InTempDir, DataFilesAreCreatedInTheCurrentDirectoryMatchingCase) {
  std::filesystem::create_directory("out");
  dir_.Write("out/abc._pr", std::string("old contents"));
  HostPorts ports(PortTable{}, kQuick);
  PortTarget out;
  out.kind = PortTarget::DataFile;
  out.path = "OUT\\ABC._PR";
  EXPECT_TRUE(Send(out, ports, "new"));
  EXPECT_EQ(ReadAll("out/abc._pr"), "new");
  EXPECT_FALSE(std::filesystem::exists("OUT"));
  out.path = "NEW._PR";
  EXPECT_TRUE(Send(out, ports, ""));
  EXPECT_TRUE(std::filesystem::exists("NEW._PR"));
  // A complete data file is never removed.
  ports.RemoveFile("new._pr");
  EXPECT_TRUE(std::filesystem::exists("NEW._PR"));
}

// A data file that cannot be written whole (the disk is full) fails the
// send, leaves an old file of that name as it was, a new name absent, and
// no temporary file behind.
TEST_F(InTempDir, DataFileNotWrittenWholeLeavesTheOldOne) {
  dir_.Write("KEEP._PR", std::string("old contents"));
  HostPorts ports(PortTable{}, kQuick);
  PortTarget out;
  out.kind = PortTarget::DataFile;
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  out.path = "KEEP._PR";
  bool kept = Send(out, ports, Stream(5000));
  out.path = "NEW._PR";
  bool fresh = Send(out, ports, Stream(5000));
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(kept);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(ReadAll("KEEP._PR"), "old contents");
  EXPECT_FALSE(std::filesystem::exists("NEW._PR"));
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind(".qb-save-", 0), std::string::npos) << e.path();
}

TEST_F(InTempDir, DataFilePathsOutsideTheDirectoryOrOnDevicesAreRefused) {
  HostPorts ports(PortTable{}, kQuick);
  for (const char* path : {"PRN._PR", "NUL", "OUT\\COM1", "..\\X._PR", "\\tmp\\X._PR", "/tmp/X._PR",
                           "A\\\\B", "", "MISSING\\X._PR"})
    EXPECT_EQ(ports.CreateFile(path), 0) << path;
  std::filesystem::create_directory("D._PR");
  EXPECT_EQ(ports.CreateFile("D._PR"), 0);
}

}  // namespace
}  // namespace qbtest
