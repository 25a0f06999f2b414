// Real peers on 127.0.0.1 and on a pseudo-terminal for the host port tests: a
// printer that reads until the end of the job, one that stalls, one that
// resets, one that ends its side after a few bytes, one that reads slowly.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace qbtest {

class SocketPeer {
 public:
  // ReadAll: reads until our end, then closes. Stall: reads nothing.
  // Reset: resets at once. HalfClose: reads 10 bytes, ends its side, then
  // holds the connection without reading. SlowRead: reads 4 KiB every 20 ms
  // through a small receive buffer until our end.
  enum Mode { ReadAll, Stall, Reset, HalfClose, SlowRead };
  explicit SocketPeer(Mode mode) : mode_(mode) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mode == SlowRead) {
      int small = 8192;  // the accepted connection inherits it
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~SocketPeer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }
  // True once a HalfClose peer has ended its side and our end has taken note.
  bool Ended() const { return ended_; }
  // Waits up to 5 s for Ended().
  bool WaitEnded() const {
    for (int i = 0; i < 500 && !ended_; ++i) usleep(10000);
    return ended_;
  }
  // Bytes received (valid once the job has ended).
  std::string Received() {
    thread_.join();
    thread_ = std::thread([] {});
    return received_;
  }

 private:
  // Waits up to 5 s for fd to become readable, giving up when stopped.
  bool WaitReadable(int fd) {
    for (int i = 0; i < 100 && !stop_; ++i) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }
  void Run() {
    if (!WaitReadable(fd_)) return;
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    if (mode_ == Reset) {
      linger l{1, 0};
      setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else if (mode_ == Stall) {
      while (!stop_) usleep(10000);
    } else if (mode_ == HalfClose) {
      char buf[10];
      size_t got = 0;
      while (got < sizeof buf && WaitReadable(c)) {
        ssize_t n = read(c, buf + got, sizeof buf - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      received_.append(buf, got);
      shutdown(c, SHUT_WR);
      // Our FIN is acknowledged (FIN_WAIT2) only once the other end has it.
      for (int i = 0; i < 500 && !stop_; ++i) {
        tcp_info info{};
        socklen_t len = sizeof info;
        if (getsockopt(c, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 &&
            info.tcpi_state == TCP_FIN_WAIT2)
          break;
        usleep(1000);
      }
      ended_ = true;
      while (!stop_) usleep(10000);
    } else {
      char buf[4096];
      while (WaitReadable(c)) {
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        received_.append(buf, static_cast<size_t>(n));
        if (mode_ == SlowRead) usleep(20000);
      }
    }
    close(c);
  }

  Mode mode_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::string received_;
  std::thread thread_;
};

// A pseudo-terminal pair: the program writes to the slave path, the test reads the master.
class PtyPeer {
 public:
  PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    path_ = ptsname(master_);
    // Keep the slave side open so the line stays up between opens by the program.
    keep_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PtyPeer() {
    stopSlow_ = true;
    if (slow_.joinable()) slow_.join();
    close(keep_);
    close(master_);
  }
  const std::string& path() const { return path_; }
  // Reads the master slowly but steadily (2 KiB every 10 ms) in the
  // background until Stop, which returns what was read.
  void ReadSlowly() {
    slow_ = std::thread([this] {
      char buf[2048];
      while (!stopSlow_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
          ssize_t n = read(master_, buf, sizeof buf);
          if (n > 0) slowRead_.append(buf, static_cast<size_t>(n));
        }
        usleep(10000);
      }
    });
  }
  std::string Stop() {
    stopSlow_ = true;
    if (slow_.joinable()) slow_.join();
    return slowRead_ + Drain();
  }
  // Everything readable from the master until it has been quiet for 200 ms.
  std::string Drain() {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) break;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  int keep_ = -1;
  std::string path_;
  std::thread slow_;
  std::atomic<bool> stopSlow_{false};
  std::string slowRead_;
};

}  // namespace qbtest
