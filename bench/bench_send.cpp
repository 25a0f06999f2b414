// Time (wall clock, and the sending thread's own CPU time) and write system
// calls to send a 60 KiB stream as the programs send it (SendToTarget) to a capture
// file, a data file, a pseudo-terminal, a socket and a device, against writing
// the same bytes straight to the same target with as few writes as it takes
// (for the data file: also as safely as it is kept; for the socket: also with
// the same wait for the peer's close that confirms delivery).
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "output/output_target.h"
#include "output/send_stream.h"
#include "platform/host/ports/host_ports.h"

namespace {

using namespace qb;
using Clock = std::chrono::steady_clock;

constexpr size_t kStreamSize = 60 * 1024;
constexpr size_t kPiece = 256;  // the pieces the command stream is written in
constexpr int kRounds = 50;

struct Result {
  double msPerSend;     // wall clock
  double cpuMsPerSend;  // CPU time of the sending thread alone
  double writesPerSend;
};

constexpr Result kFailed{-1, -1, -1};

// CPU time this thread has spent, in milliseconds (the reader and drain threads are not counted).
double ThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall and CPU time of each timed round; the medians, per send (a median
// keeps a round that another process interrupted out of the figure).
class Stopwatch {
 public:
  // Starts both clocks.
  Stopwatch() { Restart(); }
  // Starts them again: the round before was the untimed first one, which
  // pays for cold code and fresh buffer pages.
  void Restart() {
    wall_.clear();
    cpu_.clear();
    wall0_ = Clock::now();
    cpu0_ = ThreadCpuMs();
  }
  // Ends one round and starts the next.
  void Lap() {
    Clock::time_point now = Clock::now();
    double cpu = ThreadCpuMs();
    wall_.push_back(std::chrono::duration<double, std::milli>(now - wall0_).count());
    cpu_.push_back(cpu - cpu0_);
    wall0_ = now;
    cpu0_ = cpu;
  }
  // The result of kRounds sends that made writes write calls in all.
  Result Per(double writes) const { return {Median(wall_), Median(cpu_), writes / kRounds}; }

 private:
  // The median of the rounds' times.
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  Clock::time_point wall0_;
  double cpu0_ = 0;
  std::vector<double> wall_, cpu_;
};

// One untimed first send, then kRounds timed ones, each its own lap; writes()
// gives the write calls made so far. The result, or kFailed.
template <typename Send, typename Writes>
Result TimedSends(Send send, Writes writes) {
  Stopwatch watch;
  if (!send()) return kFailed;
  uint64_t writes0 = writes();
  watch.Restart();
  for (int r = 0; r < kRounds; ++r) {
    if (!send()) return kFailed;
    watch.Lap();
  }
  return watch.Per(double(writes() - writes0));
}

// Sends the stream kRounds times as the programs send (SendToTarget: open,
// the readiness test, the pieces, close), handed over in kPiece-byte pieces.
Result ThroughPrimitives(HostPorts& ports, OutputTarget out, const std::string& stream) {
  auto pieces = [&](const PieceSink& sink) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    for (size_t i = 0; i < stream.size(); i += kPiece)
      sink(std::span<const uint8_t>(bytes + i, std::min(kPiece, stream.size() - i)));
  };
  return TimedSends([&] { return SendToTarget(out, ports, pieces, false) == SendResult::Sent; },
                    [&] { return ports.Counters().writeCalls; });
}

// Writes the stream straight to a path kRounds times, one write per call the target allows.
Result Direct(const std::string& path, int flags, const std::string& stream) {
  uint64_t writes = 0;
  return TimedSends(
      [&] {
        int fd = open(path.c_str(), flags, 0644);
        if (fd < 0) return false;
        size_t done = 0;
        while (done < stream.size()) {
          ssize_t n = write(fd, stream.data() + done, stream.size() - done);
          ++writes;
          if (n > 0) done += size_t(n);
        }
        close(fd);
        return true;
      },
      [&] { return writes; });
}

// Writes the stream kRounds times as a data file is kept: a temporary file
// written, synced and renamed over the old one.
Result DirectReplace(const std::string& path, const std::string& stream) {
  uint64_t writes = 0;
  std::string temporary = path + ".tmp";
  return TimedSends(
      [&] {
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        for (size_t done = 0; done < stream.size(); ++writes) {
          ssize_t n = write(fd, stream.data() + done, stream.size() - done);
          if (n > 0) done += size_t(n);
        }
        fsync(fd);
        close(fd);
        rename(temporary.c_str(), path.c_str());
        return true;
      },
      [&] { return writes; });
}

// A TCP listener on the loopback that drains every connection; its port.
int StartDrain(std::atomic<bool>& stop, std::thread& thread) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listener, 128) != 0)
    return -1;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  thread = std::thread([listener, &stop] {
    char buf[65536];
    while (!stop) {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      int c = accept(listener, nullptr, nullptr);
      while (c >= 0 && read(c, buf, sizeof buf) > 0) {
      }
      if (c >= 0) close(c);
    }
    close(listener);
  });
  return ntohs(addr.sin_port);
}

// Connects to the drain kRounds times and sends the stream with as few writes
// as it takes; when confirmed, each send then shuts its side down and reads
// until the peer has closed its own (as a delivery-checking client does), else
// it closes at once without knowing whether anything arrived.
Result DirectSocket(int port, const std::string& stream, bool confirmed) {
  uint64_t writes = 0;
  return TimedSends(
      [&] {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
          close(fd);
          return false;
        }
        for (size_t done = 0; done < stream.size(); ++writes) {
          ssize_t n = send(fd, stream.data() + done, stream.size() - done, MSG_NOSIGNAL);
          if (n > 0) done += size_t(n);
        }
        if (confirmed) {
          shutdown(fd, SHUT_WR);
          char drop[512];
          while (read(fd, drop, sizeof drop) > 0) {
          }
        }
        close(fd);
        return true;
      },
      [&] { return writes; });
}

// Prints the table's header.
void Header() {
  std::printf("%-46s %10s %10s %8s %8s %8s\n", "send", "wall ms", "cpu ms", "writes", "ours/it",
              "ours/it");
  std::printf("%-46s %10s %10s %8s %8s %8s\n", "", "per send", "per send", "per send", "wall",
              "cpu");
}

// One row: a send through the primitives (ours null), or a baseline with our
// send's wall and CPU time as multiples of its own.
void Report(const char* what, Result r, const Result* ours = nullptr) {
  std::printf("%-46s %10.4f %10.4f %8.1f", what, r.msPerSend, r.cpuMsPerSend, r.writesPerSend);
  if (ours && r.msPerSend > 0 && r.cpuMsPerSend > 0)
    std::printf(" %8.2f %8.2f", ours->msPerSend / r.msPerSend, ours->cpuMsPerSend / r.cpuMsPerSend);
  std::printf("\n");
}

}  // namespace

int main() {
  std::string stream(kStreamSize, '\0');
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = char(i * 31 + 7);
  std::string dir = std::filesystem::temp_directory_path() / "qb-bench-XXXXXX";
  if (!mkdtemp(dir.data())) return 1;
  std::string capture = dir + "/capture.prn";

  // Pseudo-terminal with a reader that drains the master side.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  std::string slave = ptsname(master);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buf[65536];
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0) break;
    }
  });
  int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios raw;
  tcgetattr(keep, &raw);
  cfmakeraw(&raw);
  tcsetattr(keep, TCSANOW, &raw);

  std::atomic<bool> stopDrain{false};
  std::thread drain;
  int drainPort = StartDrain(stopDrain, drain);

  PortTable table;
  std::string error;
  ParsePortTable("LPT1 = file:" + capture + "\nCOM1 = " + slave +
                     " 115200\nLPT2 = socket://127.0.0.1:" + std::to_string(drainPort) +
                     "\nLPT3 = /dev/null\n",
                 "bench", table, error);
  if (!error.empty()) std::fprintf(stderr, "port table: %s\n", error.c_str());
  HostPorts ports(table);

  std::printf("stream of %zu bytes in %zu-byte pieces, %d sends each\n", kStreamSize, kPiece,
              kRounds);
  Header();
  OutputTarget lpt;
  Result ours = ThroughPrimitives(ports, lpt, stream);
  Report("capture file (LPT1, pieces)", ours);
  Report("capture file, one write", Direct(capture, O_WRONLY | O_APPEND | O_CREAT, stream), &ours);

  OutputTarget file;
  file.InterfaceKind = InterfaceDataFile;
  std::string dataPath = dir + "/BENCH._PR";
  std::filesystem::current_path(dir);
  std::strcpy(file.DataFilePath, "BENCH._PR");
  ours = ThroughPrimitives(ports, file, stream);
  Report("data file (pieces)", ours);
  Report("data file, one write", Direct(dataPath, O_WRONLY | O_CREAT | O_TRUNC, stream), &ours);
  Report("data file, one write, synced and renamed", DirectReplace(dataPath, stream), &ours);

  OutputTarget com;
  com.InterfaceKind = InterfaceCom;
  std::strcpy(com.InterfaceName, "COM1");
  ours = ThroughPrimitives(ports, com, stream);
  Report("pty (COM1, pieces)", ours);
  Report("pty, writes until taken", Direct(slave, O_WRONLY | O_NOCTTY, stream), &ours);

  OutputTarget socketTarget;
  socketTarget.LptIndex = 1;
  std::strcpy(socketTarget.InterfaceName, "LPT2");
  ours = ThroughPrimitives(ports, socketTarget, stream);
  Report("socket (LPT2, pieces)", ours);
  Report("socket, writes until taken", DirectSocket(drainPort, stream, false), &ours);
  Report("socket, writes, shut down, wait for close", DirectSocket(drainPort, stream, true), &ours);

  OutputTarget device;
  device.LptIndex = 2;
  std::strcpy(device.InterfaceName, "LPT3");
  ours = ThroughPrimitives(ports, device, stream);
  Report("device /dev/null (LPT3, pieces)", ours);
  Report("device /dev/null, one write", Direct("/dev/null", O_WRONLY, stream), &ours);

  // A character device that takes its bytes as a printer's driver does (a pty here).
  PortTable ptyTable;
  ParsePortTable("LPT3 = " + slave + "\n", "bench", ptyTable, error);
  HostPorts ptyPorts(ptyTable);
  ours = ThroughPrimitives(ptyPorts, device, stream);
  Report("device pty (LPT3 on a pty, pieces)", ours);
  Report("device pty, writes until taken", Direct(slave, O_WRONLY | O_NOCTTY, stream), &ours);

  stopDrain = true;
  drain.join();
  stop = true;
  reader.join();
  close(keep);
  close(master);
  std::filesystem::remove_all(dir);
  return 0;
}
