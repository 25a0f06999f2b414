// Sends to many ports at once: fifty listeners of the test's own on
// 127.0.0.1, five of which refuse or reset, sent to with --jobs 8; listeners
// that close only once eight sends are with them at the same time (so the
// sends must overlap, not follow one another); and the progress line and
// summary on a terminal.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "qbmodel_fixture.h"

namespace {

using qbtest::Qbmodel;
using qbtest::RunResult;

// What a listener does with the one connection it takes.
enum class Peer {
  Good,      // reads until the sender's end, then closes
  Reset,     // resets the connection at once
  Refused,   // nothing listens on the port
  Together,  // reads until the sender's end, then waits for all Together peers before closing
  Twice,     // takes two connections; holds the first open 2 s to see whether the second comes
             // meanwhile
  Held  // reads until the sender's end, then holds on 1.5 s or until all Held peers have arrived
};

// The Together peers' meeting point: each waits until all have read the whole stream.
struct Meeting {
  std::mutex m;
  std::condition_variable cv;
  int arrived = 0;
  int expected = 0;
  int open = 0;        // Held peers holding a connection now
  int mostAtOnce = 0;  // the most Held peers that held one at the same time
};

// A listening socket on 127.0.0.1; its port in *port.
int ListenOn(int* port, bool listening) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  if (listening) listen(fd, 4);
  return fd;
}

class Listener {
 public:
  // onAccept runs once the connection is taken, before anything is read.
  Listener(Peer kind, Meeting* meeting, std::function<void()> onAccept = nullptr)
      : kind_(kind), onAccept_(std::move(onAccept)) {
    fd_ = ListenOn(&port_, kind != Peer::Refused);
    if (kind == Peer::Refused) {
      close(fd_);
      fd_ = -1;
      return;
    }
    thread_ = std::thread([this, meeting] { Serve(meeting); });
  }
  ~Listener() {
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  std::string Target() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  // What arrived, and over how many connections, once the sender is done.
  const std::string& Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }
  int Connections() const { return connections_; }
  // For Twice: the second connection came while the first was open.
  bool Overlapped() const { return overlapped_; }

 private:
  // Takes one connection (within 20 s) and treats it as kind_ says.
  void Serve(Meeting* meeting) {
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, 20000) != 1) return;
    int peer = accept(fd_, nullptr, nullptr);
    if (peer < 0) return;
    ++connections_;
    if (onAccept_) onAccept_();
    if (kind_ == Peer::Reset) {
      linger hard{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      close(peer);
      return;
    }
    ReadAll(peer);
    if (kind_ == Peer::Twice) {
      pollfd second{fd_, POLLIN, 0};
      overlapped_ = poll(&second, 1, 2000) == 1;
      close(peer);
      if (!overlapped_ && poll(&second, 1, 20000) != 1) return;
      peer = accept(fd_, nullptr, nullptr);
      ++connections_;
      ReadAll(peer);
    }
    if (kind_ == Peer::Held) {
      std::unique_lock<std::mutex> lock(meeting->m);
      ++meeting->arrived;
      meeting->mostAtOnce = std::max(meeting->mostAtOnce, ++meeting->open);
      meeting->cv.notify_all();
      meeting->cv.wait_for(lock, std::chrono::milliseconds(1500),
                           [&] { return meeting->arrived == meeting->expected; });
      --meeting->open;
    }
    if (kind_ == Peer::Together) {
      std::unique_lock<std::mutex> lock(meeting->m);
      ++meeting->arrived;
      meeting->cv.notify_all();
      meeting->cv.wait_for(lock, std::chrono::seconds(20),
                           [&] { return meeting->arrived == meeting->expected; });
    }
    close(peer);
  }

  // Reads the connection until the sender's end.
  void ReadAll(int peer) {
    char buf[4096];
    for (ssize_t n; (n = read(peer, buf, sizeof buf)) > 0;) received_.append(buf, n);
  }

  Peer kind_;
  std::function<void()> onAccept_;
  bool overlapped_ = false;
  int fd_ = -1;
  int port_ = 0;
  int connections_ = 0;
  std::thread thread_;
  std::string received_;
};

// Listeners of the given kinds and the --port arguments naming them.
struct Farm {
  explicit Farm(const std::vector<Peer>& kinds) {
    meeting.expected = static_cast<int>(std::count(kinds.begin(), kinds.end(), Peer::Together) +
                                        std::count(kinds.begin(), kinds.end(), Peer::Held));
    for (Peer k : kinds) {
      listeners.push_back(std::make_unique<Listener>(k, &meeting));
      args += " --port " + listeners.back()->Target();
    }
  }
  Meeting meeting;
  std::vector<std::unique_ptr<Listener>> listeners;
  std::string args;
};

// Fifty peers, of which numbers 7, 19 and 23 reset and 31 and 44 refuse.
std::vector<Peer> FiftyWithFiveBad() {
  std::vector<Peer> kinds(50, Peer::Good);
  for (int i : {7, 19, 23}) kinds[i] = Peer::Reset;
  for (int i : {31, 44}) kinds[i] = Peer::Refused;
  return kinds;
}

const std::string kModel = std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA";

TEST(ManyPorts, EveryGoodListenerGetsTheStreamAndTheFiveAreReported) {
  qbtest::TempDir dir;
  std::string stream = Qbmodel(dir, "stream " + kModel).out;
  std::vector<Peer> kinds = FiftyWithFiveBad();
  Farm farm(kinds);
  RunResult r = Qbmodel(dir, "send " + kModel + " --jobs 8" + farm.args);
  EXPECT_EQ(r.status, 1);
  std::string expected;
  for (size_t i = 0; i < kinds.size(); ++i) {
    Listener& l = *farm.listeners[i];
    bool good = kinds[i] == Peer::Good;
    expected += l.Target() + (good ? ": sent " + std::to_string(stream.size()) + " bytes\n"
                                   : std::string(": failed: "));
    if (!good) {
      size_t at = r.out.find(l.Target() + ": failed: ");
      ASSERT_NE(at, std::string::npos) << i << "\n" << r.out;
      size_t end = r.out.find('\n', at);
      expected += r.out.substr(at + l.Target().size() + 10, end - at - l.Target().size() - 9);
    }
    if (good) {
      EXPECT_EQ(l.Received(), stream) << "listener " << i;
      EXPECT_EQ(l.Connections(), 1) << "listener " << i;
    }
  }
  // One line per port, in the order given, whatever order the sends ended in.
  EXPECT_EQ(r.out, expected);
}

TEST(ManyPorts, ApplyToFiftyWithFiveBadSavesNothing) {
  qbtest::TempDir dir;
  std::string m = dir / "M.STA";
  std::filesystem::copy_file(kModel, m);
  qbtest::Image before = qbtest::ReadAll(m);
  Farm farm(FiftyWithFiveBad());
  RunResult r = Qbmodel(dir, "apply " + m + " 打印质量=草稿 --jobs 8 --json" + farm.args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\"ports_sent\": 45, \"ports_failed\": 5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"saved\": false"), std::string::npos);
  EXPECT_EQ(qbtest::ReadAll(m), before);
}

TEST(ManyPorts, AModelFileChangedWhileSendingIsNotOverwritten) {
  // Another run saves the model file while this one is sending: this one's
  // values must not replace it.
  qbtest::TempDir dir;
  std::string m = dir / "M.STA";
  std::filesystem::copy_file(kModel, m);
  std::string other = dir / "OTHER.STA";
  std::filesystem::copy_file(kModel, other);
  ASSERT_EQ(Qbmodel(dir, "set " + other + " 行间距=2").status, 0);
  qbtest::Image theirs = qbtest::ReadAll(other);
  Listener listener(Peer::Good, nullptr, [&] { std::filesystem::rename(other, m); });
  RunResult r = Qbmodel(dir, "apply " + m + " 打印质量=草稿 --port " + listener.Target());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("sent, but the model file could not be saved: it is no longer the file "
                       "that was read"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(qbtest::ReadAll(m), theirs);
  // Changed in place (the same file, other bytes): not overwritten either.
  std::filesystem::copy_file(kModel, m, std::filesystem::copy_options::overwrite_existing);
  Listener inPlace(Peer::Good, nullptr, [&] {
    std::fstream f(m, std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<const char*>(theirs.data()),
            static_cast<std::streamsize>(theirs.size()));
  });
  r = Qbmodel(dir, "apply " + m + " 打印质量=草稿 --port " + inPlace.Target());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("it was changed while the stream was sent"), std::string::npos) << r.err;
  EXPECT_EQ(qbtest::ReadAll(m), theirs);
}

TEST(ManyPorts, SendsOverlap) {
  // Each peer closes only when all eight have read the whole stream: eight
  // sends one after the other would each wait for a close that never comes.
  qbtest::TempDir dir;
  std::string stream = Qbmodel(dir, "stream " + kModel).out;
  Farm farm(std::vector<Peer>(8, Peer::Together));
  RunResult r = Qbmodel(dir, "send " + kModel + " --jobs 8" + farm.args);
  EXPECT_EQ(r.status, 0) << r.out;
  for (auto& l : farm.listeners) EXPECT_EQ(l->Received(), stream);
}

TEST(ManyPorts, WithoutJobsFourSendAtOnce) {
  // Five peers that each hold their connection until all five have one (or
  // 1.5 s): four sends at once, and the fifth after them.
  qbtest::TempDir dir;
  Farm farm(std::vector<Peer>(5, Peer::Held));
  RunResult r = Qbmodel(dir, "send " + kModel + farm.args);
  EXPECT_EQ(r.status, 0) << r.out;
  for (auto& l : farm.listeners) l->Received();
  EXPECT_EQ(farm.meeting.mostAtOnce, 4);
}

TEST(ManyPorts, SendsToOneTargetFollowOneAnother) {
  // Two sends to one target at once would mix their bytes on a device.
  qbtest::TempDir dir;
  std::string stream = Qbmodel(dir, "stream " + kModel).out;
  Farm farm({Peer::Twice});
  std::string port = farm.listeners[0]->Target();
  RunResult r = Qbmodel(dir, "send " + kModel + " --jobs 4 --port " + port + " --port " + port);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(farm.listeners[0]->Received(), stream + stream);
  EXPECT_FALSE(farm.listeners[0]->Overlapped());
  EXPECT_EQ(farm.listeners[0]->Connections(), 2);
}

TEST(ManyPorts, ATerminalGetsProgressAndASummary) {
  qbtest::TempDir dir;
  Farm farm({Peer::Good, Peer::Refused, Peer::Good, Peer::Good});
  // script gives the run a terminal for both outputs.
  std::string cmd =
      "script -qec " +
      qbtest::ShellQuoted(std::string(QBMODEL_BIN) + " send " + kModel + " --jobs 2" + farm.args) +
      " /dev/null >" + (dir / "tty") + " 2>&1 </dev/null";
  std::system(cmd.c_str());
  qbtest::Image bytes = qbtest::ReadAll(dir / "tty");
  std::string out(bytes.begin(), bytes.end());
  EXPECT_NE(out.find("\n3/4 sent, 1 failed\r\x1b[K"), std::string::npos) << out;
  std::string failed = farm.listeners[1]->Target() + ": failed: ";
  size_t first = out.find(failed), last = out.rfind(failed);
  EXPECT_NE(first, last) << "the failed port is listed again at the end\n" << out;
  EXPECT_NE(out.find("4 ports: 3 sent, 1 failed\r\n"), std::string::npos) << out;
  EXPECT_LT(last, out.find("4 ports: 3 sent, 1 failed"));
}

}  // namespace
