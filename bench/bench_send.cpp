// Time and write system calls to send a 60 KiB stream through the output
// primitives to a capture file, a data file and a pseudo-terminal, against
// writing the same bytes straight to the same target with as few writes as it takes.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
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

  PortTable table;
  std::string error;
  ParsePortTable("LPT1 = file:" + capture + "\nCOM1 = " + slave + " 115200\n", "bench", table,
                 error);
  HostPorts ports(table);

  std::printf("stream of %zu bytes in %zu-byte pieces, %d sends each\n", kStreamSize, kPiece,
              kRounds);
  OutputTarget lpt;
  Report("capture file (LPT1, byte by byte)", ThroughPrimitives(ports, lpt, stream));
  Report("capture file, one write", Direct(capture, O_WRONLY | O_APPEND | O_CREAT, stream));

  OutputTarget file;
  file.InterfaceKind = InterfaceDataFile;
  std::string dataPath = dir + "/BENCH._PR";
  std::filesystem::current_path(dir);
  std::strcpy(file.DataFilePath, "BENCH._PR");
  Report("data file (pieces)", ThroughPrimitives(ports, file, stream));
  Report("data file, one write", Direct(dataPath, O_WRONLY | O_CREAT | O_TRUNC, stream));

  OutputTarget com;
  com.InterfaceKind = InterfaceCom;
  std::strcpy(com.InterfaceName, "COM1");
  Report("pty (COM1, pieces)", ThroughPrimitives(ports, com, stream));
  Report("pty, writes until taken", Direct(slave, O_WRONLY | O_NOCTTY, stream));

  stop = true;
  reader.join();
  close(keep);
  close(master);
  std::filesystem::remove_all(dir);
  return 0;
}
