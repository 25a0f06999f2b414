// qbmodel send: the bytes that reach a capture file, a socket listener of the
// test's own and a port of the port table are exactly what stream gives; a
// target that takes nothing fails the send.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "qbmodel_fixture.h"

namespace {

using qbtest::Qbmodel;
using qbtest::RunResult;

// A TCP listener on 127.0.0.1 that takes one connection and keeps what it
// reads until the sender closes.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 1);
    reader_ = std::thread([this] {
      // A sender that never connects leaves the listener after 10 s.
      pollfd waiting{fd_, POLLIN, 0};
      if (poll(&waiting, 1, 10000) != 1) return;
      int peer = accept(fd_, nullptr, nullptr);
      if (peer < 0) return;
      char buf[4096];
      for (ssize_t n; (n = read(peer, buf, sizeof buf)) > 0;) received_.append(buf, n);
      close(peer);
    });
  }
  ~Listener() {
    shutdown(fd_, SHUT_RDWR);  // ends an accept that never got a connection
    if (reader_.joinable()) reader_.join();
    close(fd_);
  }
  int port() const { return port_; }
  // What arrived, once the sender has closed.
  const std::string& Received() {
    reader_.join();
    return received_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread reader_;
  std::string received_;
};

// A port on 127.0.0.1 on which nothing listens.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

TEST(Send, CaptureFileAndSocketGetExactlyTheStreamOfEverySample) {
  for (const auto& sample : qbtest::SampleModels()) {
    qbtest::TempDir dir;
    RunResult stream = Qbmodel(dir, "stream " + sample.string());
    ASSERT_EQ(stream.status, 0) << sample;
    Listener listener;
    std::string socketTarget = "socket://127.0.0.1:" + std::to_string(listener.port());
    RunResult r = Qbmodel(dir, "send " + sample.string() + " --port file:" + (dir / "cap.prn") +
                                   " --port " + socketTarget);
    EXPECT_EQ(r.status, 0) << sample << r.out << r.err;
    std::string sent = " sent " + std::to_string(stream.out.size()) + " bytes\n";
    EXPECT_EQ(r.out, "file:" + (dir / "cap.prn") + ":" + sent + socketTarget + ":" + sent);
    qbtest::Image captured = qbtest::ReadAll(dir / "cap.prn");
    EXPECT_EQ(std::string(captured.begin(), captured.end()), stream.out) << sample;
    EXPECT_EQ(listener.Received(), stream.out) << sample;
  }
}

TEST(Send, PortNamesGoThroughThePortTable) {
  qbtest::TempDir dir;
  std::filesystem::create_directories(dir / "config/quillarbridge");
  qbtest::WriteText(dir / "config/quillarbridge/ports", "LPT2 = file:" + (dir / "lpt2.prn") + "\n");
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB6100C.STE";
  std::string env = "XDG_CONFIG_HOME=" + (dir / "config") + " ";
  RunResult r = Qbmodel(dir, "stream " + sample);
  RunResult viaTable = Qbmodel(dir, "send " + sample + " --port lpt2 --port LPT1", env);
  EXPECT_EQ(viaTable.status, 1);  // LPT1 is not in the table
  EXPECT_NE(viaTable.out.find("LPT2: sent " + std::to_string(r.out.size()) + " bytes\n"),
            std::string::npos)
      << viaTable.out;
  EXPECT_NE(viaTable.out.find("LPT1: failed: no LPT1 in the port table"), std::string::npos)
      << viaTable.out;
  qbtest::Image captured = qbtest::ReadAll(dir / "lpt2.prn");
  EXPECT_EQ(std::string(captured.begin(), captured.end()), r.out);
}

// A port that takes part of the stream and then fails reads as ready to a
// probe: the failure is told without a state, never as "(now: ready)". No
// file may grow here, so the capture file takes nothing; the output goes
// through a pipe.
TEST(Send, AFailureOnAPortThatProbesReadyAddsNoState) {
  qbtest::TempDir dir;
  std::string cap = "file:" + (dir / "cap.prn");
  std::string cmd =
      "sh -c " +
      qbtest::ShellQuoted("ulimit -f 0; trap '' XFSZ; " + std::string(QBMODEL_BIN) + " send " +
                          std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA --port " + cap + " 2>&1") +
      " | cat >" + (dir / "out");
  std::system(cmd.c_str());
  qbtest::Image out = qbtest::ReadAll(dir / "out");
  EXPECT_EQ(std::string(out.begin(), out.end()),
            cap + ": failed: the stream did not arrive whole at " + cap + "\n");
}

// A port of the table that does not open is named with its target, what its
// kind tells of the reason, and the state a probe of it finds now.
TEST(Send, APortThatDoesNotOpenIsNamedWithItsTarget) {
  qbtest::TempDir dir;
  std::filesystem::create_directories(dir / "config/quillarbridge");
  qbtest::WriteText(dir / "config/quillarbridge/ports",
                    "LPT1 = /dev/nonexistent-lp\nCOM1 = /dev/nonexistent-tty\n");
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA";
  RunResult r = Qbmodel(dir, "send " + sample + " --port LPT1 --port COM1",
                        "XDG_CONFIG_HOME=" + (dir / "config") + " ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "LPT1: failed: /dev/nonexistent-lp does not open, or reports itself busy, offline or "
            "out of paper (now: no device)\nCOM1: failed: /dev/nonexistent-tty does not open "
            "(now: no device)\n");
}

TEST(Send, ATargetThatTakesNothingFailsTheSend) {
  qbtest::TempDir dir;
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA";
  std::string closed = "socket://127.0.0.1:" + std::to_string(ClosedPort());
  for (const std::string& port :
       {closed, "file:" + (dir / "no/such/folder/cap.prn"), std::string("nonsense")}) {
    RunResult r = Qbmodel(dir, "send " + sample + " --port " + port);
    EXPECT_EQ(r.status, 1) << port;
    EXPECT_EQ(r.out.rfind(port + ": failed: ", 0), 0u) << r.out;
  }
  // One failure among several still fails the whole send, and the others are sent.
  RunResult r =
      Qbmodel(dir, "send " + sample + " --port " + closed + " --port file:" + (dir / "ok.prn"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ok.prn: sent "), std::string::npos) << r.out;
}

// A port name is the user's text: bytes in it that would act on a terminal
// (an escape sequence, a direction change) are shown escaped, in the result
// line and in the reason, as the port table's messages show them.
TEST(Send, ControlBytesInAPortNameAreShownEscaped) {
  qbtest::TempDir dir;
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA";
  struct Case {
    std::string port, line;
  } cases[] = {
      {"file:" + (dir / "cap\xe2\x80\xae.prn"), "file:" + (dir / "cap\\u{202E}.prn") + ": sent "},
      {"file:" + (dir / "none/\x1b]0;t\x07.prn"),
       "file:" + (dir / "none/\\x1b]0;t\\x07.prn") + ": failed: "},
  };
  for (const Case& c : cases) {
    RunResult r = Qbmodel(dir, "send " + sample + " --port " + qbtest::ShellQuoted(c.port));
    EXPECT_EQ(r.out.rfind(c.line, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find_first_of("\x1b\x07"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\xe2\x80\xae"), std::string::npos) << r.out;
  }
}

}  // namespace
