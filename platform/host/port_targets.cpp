// Printer devices (with their status), socket printers (connect within the
// limit, end of job confirmed by the peer), capture files, serial lines.
#include "platform/host/port_targets.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qb {

namespace {

constexpr uint8_t kReadyStatus = kStatusNotBusy | kStatusSelected;

std::unique_ptr<OpenTarget> Wrap(OpenKind kind, int fd, bool socket, const PortLimits& limits,
                                 PortCounters& counters) {
  auto t = std::make_unique<OpenTarget>();
  t->kind = kind;
  t->sink = std::make_unique<PortSink>(fd, socket, limits, counters);
  return t;
}

// A printer device; where it reports status it must be selected, without error, with paper.
// A regular file is no device: writing at its start would leave its old tail behind.
int OpenPrinterDevice(const std::string& path, uint8_t* status) {
  *status = kStatusIoError;
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  int lp = 0;
  if (ioctl(fd, LPGETSTATUS, &lp) == 0) {
    bool selected = lp & LP_PSELECD, noError = lp & LP_PERRORP, paperOut = lp & LP_POUTPA;
    if (!selected || !noError || paperOut) {
      *status =
          static_cast<uint8_t>((selected ? kStatusSelected : 0) | (noError ? 0 : kStatusIoError) |
                               (paperOut ? kStatusPaperOut : 0));
      close(fd);
      return -1;
    }
  }
  return fd;
}

// A capture file, opened for appending (never blocking on a FIFO without reader).
int OpenCaptureFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
              0666);
}

// Resolves a host name within ms; the lookup thread is left to finish alone
// when it takes longer, and frees its own result.
addrinfo* Resolve(const std::string& host, uint16_t port, int64_t ms) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  std::string service = std::to_string(port);
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) == 0) return res;
  struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, abandoned = false;
    addrinfo* res = nullptr;
  };
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host, service] {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* r = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &r) != 0) r = nullptr;
    std::lock_guard<std::mutex> lock(lookup->m);
    if (lookup->abandoned) {
      if (r) freeaddrinfo(r);
    } else {
      lookup->res = r;
    }
    lookup->done = true;
    lookup->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(lookup->m);
  if (!lookup->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return lookup->done; })) {
    lookup->abandoned = true;
    return nullptr;
  }
  return lookup->res;
}

// Connects to one address before the deadline; the socket, or -1.
int ConnectOne(const addrinfo* a, int64_t deadline) {
  int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS) {
    short revents = 0;
    if (PollFor(fd, POLLOUT, deadline - NowMs(), &revents) > 0) {
      int err = 0;
      socklen_t len = sizeof err;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
    }
  }
  close(fd);
  return -1;
}

// Connects to a socket printer within the connect limit.
int ConnectSocket(const PortTarget& t, const PortLimits& limits) {
  int64_t deadline = NowMs() + limits.connectMs;
  addrinfo* res = Resolve(t.host, t.port, limits.connectMs);
  int fd = -1;
  for (addrinfo* a = res; a && fd < 0 && NowMs() < deadline; a = a->ai_next)
    fd = ConnectOne(a, deadline);
  if (res) freeaddrinfo(res);
  return fd;
}

// Ends a socket job: our side is shut, and the job is done once the peer has
// acknowledged every byte and closed its side in turn. Bytes it sends back are
// read and dropped; each one counts as life.
bool FinishSocket(PortSink& sink) {
  int fd = sink.fd();
  if (shutdown(fd, SHUT_WR) != 0) return false;
  int64_t deadline = NowMs() + sink.limits().stallMs;
  bool peerClosed = false;
  uint8_t drop[512];
  while (NowMs() < deadline) {
    if (peerClosed) {
      int unsent = 0;
      if (ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent == 0) return true;
      usleep(5000);
      int err = 0;
      socklen_t len = sizeof err;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err != 0) return false;
      continue;
    }
    short revents = 0;
    if (PollFor(fd, POLLIN, deadline - NowMs(), &revents) <= 0) break;
    ssize_t n = recv(fd, drop, sizeof drop, 0);
    if (n > 0) {
      deadline = NowMs() + sink.limits().stallMs;
    } else if (n == 0) {
      peerClosed = true;
    } else if (errno != EINTR && errno != EAGAIN) {
      return false;  // reset by the peer
    }
  }
  sink.Fail(true);
  return false;
}

// Waits until a serial line has sent what the driver holds; on a stall the
// rest is dropped so that closing the line cannot block.
bool DrainSerial(PortSink& sink) {
  int fd = sink.fd();
  int64_t deadline = NowMs() + sink.limits().stallMs;
  int last = -1;
  for (;;) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued == 0) return true;
    if (queued != last) {
      last = queued;
      deadline = NowMs() + sink.limits().stallMs;
    }
    if (NowMs() >= deadline) {
      tcflush(fd, TCOFLUSH);
      sink.Fail(true);
      return false;
    }
    usleep(5000);
  }
}

speed_t SpeedOf(uint32_t bps) {
  switch (bps) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return B9600;
  }
}

// Raw mode with the table's speed, character format and flow control.
bool ConfigureSerial(int fd, const SerialSettings& s) {
  termios tio;
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  // CMSPAR left set by another program would turn even or odd parity into space or mark.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD | (s.dataBits == 7 ? CS7 : CS8);
  if (s.parity != 'N') tio.c_cflag |= PARENB | (s.parity == 'O' ? PARODD : 0);
  if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (s.flow == FlowControl::RtsCts) tio.c_cflag |= CRTSCTS;
  if (s.flow == FlowControl::XonXoff) tio.c_iflag |= IXON | IXOFF;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, SpeedOf(s.speed));
  cfsetospeed(&tio, SpeedOf(s.speed));
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

std::unique_ptr<OpenTarget> OpenPrinterTarget(const PortTarget& t, const PortLimits& limits,
                                              PortCounters& counters, uint8_t* status) {
  *status = kStatusIoError;
  int fd = -1;
  OpenKind kind = OpenKind::PrinterDevice;
  switch (t.kind) {
    case PortTargetKind::Device:
      fd = OpenPrinterDevice(t.path, status);
      break;
    case PortTargetKind::Socket:
      fd = ConnectSocket(t, limits);
      kind = OpenKind::Socket;
      if (fd < 0) *status = kStatusIoError | kStatusTimeOut;
      break;
    case PortTargetKind::File:
      fd = OpenCaptureFile(t.path);
      kind = OpenKind::CaptureFile;
      break;
  }
  if (fd < 0) return nullptr;
  *status = kReadyStatus;
  return Wrap(kind, fd, kind == OpenKind::Socket, limits, counters);
}

std::unique_ptr<OpenTarget> OpenSerialTarget(const PortTarget& t, const PortLimits& limits,
                                             PortCounters& counters) {
  int fd = open(t.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd) || !ConfigureSerial(fd, t.serial)) {
    close(fd);
    return nullptr;
  }
  return Wrap(OpenKind::Serial, fd, false, limits, counters);
}

std::unique_ptr<OpenTarget> CreateDataFile(const std::string& path, const PortLimits& limits,
                                           PortCounters& counters) {
  int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return Wrap(OpenKind::DataFile, fd, false, limits, counters);
}

bool FinishTarget(OpenTarget& target) {
  PortSink& sink = *target.sink;
  bool ok = sink.Flush();
  if (ok && target.kind == OpenKind::Socket) ok = FinishSocket(sink);
  if (ok && target.kind == OpenKind::Serial) ok = DrainSerial(sink);
  if (!ok && target.kind == OpenKind::Serial) tcflush(sink.fd(), TCOFLUSH);
  if (!sink.CloseFd()) ok = false;
  return ok;
}

uint8_t TargetOutputStatus(OpenTarget& target) {
  PortSink& sink = *target.sink;
  if (sink.Failed()) return 0x00;
  if (target.kind != OpenKind::Serial) return 0xFF;
  short revents = 0;
  return PollFor(sink.fd(), POLLOUT, 0, &revents) > 0 && (revents & POLLOUT) ? 0xFF : 0x00;
}

}  // namespace qb
