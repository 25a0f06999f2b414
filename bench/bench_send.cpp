// Time and write system calls to send a 60 KiB stream through the output
// primitives to a capture file, a data file, a pseudo-terminal, a socket and
// a device, against writing the same bytes straight to the same target with
// as few writes as it takes (for the data file: as safely as it is kept).
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "output/output_target.h"
#include "platform/host/host_ports.h"

namespace {

using namespace qb;
using Clock = std::chrono::steady_clock;

constexpr size_t kStreamSize = 60 * 1024;
constexpr size_t kPiece = 256;  // the pieces the command stream is written in
constexpr int kRounds = 50;

struct Result {
  double msPerSend;
  double writesPerSend;
};

// Sends the stream through OpenOutput / WriteOutput / CloseOutput kRounds times.
Result ThroughPrimitives(HostPorts& ports, OutputTarget out, const std::string& stream) {
  uint64_t calls0 = ports.Counters().writeCalls;
  auto t0 = Clock::now();
  for (int r = 0; r < kRounds; ++r) {
    out.PortHandle = OpenOutput(out, ports);
    if (out.PortHandle == 0) return {-1, -1};
    for (size_t i = 0; i < stream.size(); i += kPiece)
      WriteOutput(out, ports, reinterpret_cast<const uint8_t*>(stream.data() + i),
                  static_cast<uint16_t>(std::min(kPiece, stream.size() - i)));
    if (!CloseOutput(out, ports)) return {-1, -1};
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return {ms / kRounds, double(ports.Counters().writeCalls - calls0) / kRounds};
}

// Writes the stream straight to a path kRounds times, one write per call the target allows.
Result Direct(const std::string& path, int flags, const std::string& stream) {
  uint64_t writes = 0;
  auto t0 = Clock::now();
  for (int r = 0; r < kRounds; ++r) {
    int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) return {-1, -1};
    size_t done = 0;
    while (done < stream.size()) {
      ssize_t n = write(fd, stream.data() + done, stream.size() - done);
      ++writes;
      if (n > 0) done += size_t(n);
    }
    close(fd);
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return {ms / kRounds, double(writes) / kRounds};
}

// Writes the stream kRounds times as a data file is kept: a temporary file
// written, synced and renamed over the old one.
Result DirectReplace(const std::string& path, const std::string& stream) {
  uint64_t writes = 0;
  std::string temporary = path + ".tmp";
  auto t0 = Clock::now();
  for (int r = 0; r < kRounds; ++r) {
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return {-1, -1};
    for (size_t done = 0; done < stream.size(); ++writes) {
      ssize_t n = write(fd, stream.data() + done, stream.size() - done);
      if (n > 0) done += size_t(n);
    }
    fsync(fd);
    close(fd);
    rename(temporary.c_str(), path.c_str());
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return {ms / kRounds, double(writes) / kRounds};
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

// Connects to the drain kRounds times and sends the stream with as few writes as it takes.
Result DirectSocket(int port, const std::string& stream) {
  uint64_t writes = 0;
  auto t0 = Clock::now();
  for (int r = 0; r < kRounds; ++r) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {-1, -1};
    for (size_t done = 0; done < stream.size(); ++writes) {
      ssize_t n = send(fd, stream.data() + done, stream.size() - done, MSG_NOSIGNAL);
      if (n > 0) done += size_t(n);
    }
    close(fd);
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return {ms / kRounds, double(writes) / kRounds};
}

void Report(const char* what, Result r) {
  std::printf("%-44s %9.3f ms/send %9.1f writes/send\n", what, r.msPerSend, r.writesPerSend);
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
  OutputTarget lpt;
  Report("capture file (LPT1, pieces)", ThroughPrimitives(ports, lpt, stream));
  Report("capture file, one write", Direct(capture, O_WRONLY | O_APPEND | O_CREAT, stream));

  OutputTarget file;
  file.InterfaceKind = InterfaceDataFile;
  std::string dataPath = dir + "/BENCH._PR";
  std::filesystem::current_path(dir);
  std::strcpy(file.DataFilePath, "BENCH._PR");
  Report("data file (pieces)", ThroughPrimitives(ports, file, stream));
  Report("data file, one write", Direct(dataPath, O_WRONLY | O_CREAT | O_TRUNC, stream));
  Report("data file, one write, synced and renamed", DirectReplace(dataPath, stream));

  OutputTarget com;
  com.InterfaceKind = InterfaceCom;
  std::strcpy(com.InterfaceName, "COM1");
  Report("pty (COM1, pieces)", ThroughPrimitives(ports, com, stream));
  Report("pty, writes until taken", Direct(slave, O_WRONLY | O_NOCTTY, stream));

  OutputTarget socketTarget;
  socketTarget.LptIndex = 1;
  std::strcpy(socketTarget.InterfaceName, "LPT2");
  Report("socket (LPT2, pieces)", ThroughPrimitives(ports, socketTarget, stream));
  Report("socket, writes until taken", DirectSocket(drainPort, stream));

  OutputTarget device;
  device.LptIndex = 2;
  std::strcpy(device.InterfaceName, "LPT3");
  Report("device /dev/null (LPT3, pieces)", ThroughPrimitives(ports, device, stream));
  Report("device /dev/null, one write", Direct("/dev/null", O_WRONLY, stream));

  stopDrain = true;
  drain.join();
  stop = true;
  reader.join();
  close(keep);
  close(master);
  std::filesystem::remove_all(dir);
  return 0;
}
