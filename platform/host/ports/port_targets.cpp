// Printer devices (with their status), socket printers (connect within the
// limit, end of job confirmed by the peer), capture files, CUPS queues, serial
// lines (set up only for a send, and put back after it).
#include "platform/host/ports/port_targets.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/files/atomic_replace.h"
#include "platform/host/ports/tcp_connect.h"

namespace qb {

namespace {

constexpr uint8_t kReadyStatus = kStatusNotBusy | kStatusSelected;
// How often a socket's acknowledgements are looked at while its peer takes the last bytes.
constexpr int kAckLookMs = 20;

// Sets *why (when given) to a reason.
void Say(std::string* why, const std::string& reason) {
  if (why) *why = reason;
}

// " (add yourself to group G)" when the device at path is writable by a group
// that this process is not in, else empty.
std::string GroupHint(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IWGRP)) return {};
  if (getegid() == st.st_gid) return {};
  int n = getgroups(0, nullptr);
  std::vector<gid_t> groups(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0 && getgroups(n, groups.data()) == n)
    for (gid_t g : groups)
      if (g == st.st_gid) return {};
  const group* gr = getgrgid(st.st_gid);
  return gr ? std::string(" (add yourself to group ") + gr->gr_name + ")" : std::string();
}

// A device that did not open, in words: no device, busy, or the system's reason.
std::string OpenProblem(const std::string& path, int err) {
  if (err == ENOENT || err == ENXIO || err == ENODEV) return "no device";
  if (err == EBUSY) return "busy";
  std::string why = std::string("cannot open: ") + std::strerror(err);
  if (err == EACCES || err == EPERM) why += GroupHint(path);
  return why;
}

std::unique_ptr<OpenTarget> Wrap(OpenKind kind, int fd, bool socket, const PortLimits& limits,
                                 PortCounters& counters) {
  auto t = std::make_unique<OpenTarget>();
  t->kind = kind;
  t->sink = std::make_unique<PortSink>(fd, socket, limits, counters);
  return t;
}

// True for the drivers that answer the printer status request: the parallel
// port printer and the USB printer class. Any other device is never asked,
// which spares each send a system call that could only fail.
bool AnswersPrinterStatus(const struct stat& st) {
  if (!S_ISCHR(st.st_mode)) return false;
  unsigned int m = major(st.st_rdev);
  return m == LP_MAJOR || m == USB_CHAR_MAJOR;
}

// Why what stands at path, or what fd opened there, cannot be a printer; empty when it can.
std::string NotAPrinter(const std::string& path, int fd = -1) {
  struct stat st {};
  if ((fd >= 0 ? fstat(fd, &st) : stat(path.c_str(), &st)) != 0) return {};
  return RefusedDevice(path, st, "a printer");
}

// A printer device; where it reports status it must be selected, without error, with paper.
// A regular file is no device: writing at its start would leave its old tail behind.
// A disk, our own terminal and the console are refused before they are opened
// and again once open (the name may have been changed in between).
int OpenPrinterDevice(const std::string& path, uint8_t* status, std::string* why) {
  *status = kStatusIoError;
  if (std::string refused = NotAPrinter(path); !refused.empty()) {
    Say(why, refused);
    return -1;
  }
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Say(why, OpenProblem(path, errno));
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    close(fd);
    Say(why, "a regular file, not a device (write file:PATH to capture into a file)");
    return -1;
  }
  if (std::string refused = RefusedDevice(path, st, "a printer"); !refused.empty()) {
    close(fd);
    Say(why, refused);
    return -1;
  }
  int lp = 0;
  if (AnswersPrinterStatus(st) && ioctl(fd, LPGETSTATUS, &lp) == 0) {
    bool selected = lp & LP_PSELECD, noError = lp & LP_PERRORP, paperOut = lp & LP_POUTPA;
    if (!selected || !noError || paperOut) {
      *status =
          static_cast<uint8_t>((selected ? kStatusSelected : 0) | (noError ? 0 : kStatusIoError) |
                               (paperOut ? kStatusPaperOut : 0));
      Say(why, paperOut ? "out of paper" : !selected ? "off line" : "printer error");
      close(fd);
      return -1;
    }
  }
  return fd;
}

// A capture file, opened for appending (never blocking on a FIFO without
// reader); a disk, our own terminal and the console are refused as for a device.
int OpenCaptureFile(const std::string& path, std::string* why) {
  if (std::string refused = NotAPrinter(path); !refused.empty()) {
    Say(why, refused);
    return -1;
  }
  int fd =
      open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    Say(why, std::string("cannot open: ") + std::strerror(errno));
    return -1;
  }
  if (std::string refused = NotAPrinter(path, fd); !refused.empty()) {
    close(fd);
    Say(why, refused);
    return -1;
  }
  return fd;
}

// The length of a regular file before a send appends to it, or -1 for anything else.
off_t AppendStart(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

// Cuts a file back to the length it had; false when it could not be.
bool CutBack(int fd, off_t length) {
  return ftruncate(fd, length) == 0;
}

// A CUPS queue's state in words.
std::string CupsProblem(const CupsStatus& st) {
  switch (st.state) {
    case CupsState::Ready:
      return {};
    case CupsState::Stopped:
      return "stopped";
    case CupsState::Rejecting:
      return "not accepting jobs";
    case CupsState::NeedsPassword:
      return "needs a password";
    case CupsState::Missing:
      return "no such queue";
    case CupsState::Unreachable:
      break;
  }
  return st.detail;
}

// Opens a job on a CUPS queue that is ready; null with the reason otherwise.
std::unique_ptr<OpenTarget> OpenCupsQueue(const PortTarget& t, const PortLimits& limits,
                                          PortCounters& counters, std::string* why) {
  auto job = std::make_unique<CupsJob>(t, limits);
  if (job->Status().state != CupsState::Ready) {
    Say(why, CupsProblem(job->Status()));
    return nullptr;
  }
  auto target = std::make_unique<OpenTarget>();
  target->kind = OpenKind::CupsQueue;
  CupsJob* raw = job.get();
  target->cups = std::move(job);
  target->sink = std::make_unique<PortSink>(
      [raw](const uint8_t* bytes, size_t n) { return raw->Write(bytes, n); }, limits, counters);
  return target;
}

// Bytes of ours the peer has not acknowledged yet (our end of the stream
// counts as one), or -1 when the socket cannot tell.
int Unacknowledged(int fd) {
  int unsent = 0;
  return ioctl(fd, SIOCOUTQ, &unsent) == 0 ? unsent : -1;
}

// What the peer sent back since the last look, read and dropped.
enum class PeerSide : uint8_t { Open, Ended, Reset };
PeerSide ReadPeer(int fd, bool* gotBytes) {
  uint8_t drop[512];
  for (;;) {
    ssize_t n = recv(fd, drop, sizeof drop, MSG_DONTWAIT);
    if (n > 0) {
      *gotBytes = true;
      continue;
    }
    if (n == 0) return PeerSide::Ended;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? PeerSide::Open : PeerSide::Reset;
  }
}

// Ends a socket job: our side is shut, and the job is done once the peer has
// acknowledged every byte and our end, and only then closed its side in turn.
// A peer that ends its side while bytes or our end are still unacknowledged
// did not take the whole stream. Bytes it sends back are read and dropped;
// they, and every byte it acknowledges, count as life.
bool FinishSocket(PortSink& sink) {
  int fd = sink.fd();
  bool life = false;
  if (ReadPeer(fd, &life) != PeerSide::Open) return false;  // it ended before our end
  if (shutdown(fd, SHUT_WR) != 0) return false;
  const int stallMs = sink.limits().stallMs;
  int64_t deadline = NowMs() + stallMs;
  int lastUnacked = Unacknowledged(fd);
  while (NowMs() < deadline) {
    PollFor(fd, POLLIN, std::min<int64_t>(deadline - NowMs(), kAckLookMs), nullptr);
    life = false;
    PeerSide side = ReadPeer(fd, &life);
    int unacked = Unacknowledged(fd);
    if (side == PeerSide::Reset) return false;
    if (side == PeerSide::Ended) return unacked == 0;
    if (life || unacked != lastUnacked) deadline = NowMs() + stallMs;
    lastUnacked = unacked;
  }
  sink.Fail(true);
  return false;
}

// True when fd is the terminal side of a pseudo-terminal.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  unsigned int m = major(st.st_rdev);
  return m >= UNIX98_PTY_SLAVE_MAJOR && m < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT;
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

// Waits, within the stall limit, until the last bytes have left the UART
// itself (its FIFO and shift register), so that putting the old settings back
// cannot change the speed under them. Where the driver cannot tell, waits as
// long as 64 characters take at the line's speed; a pseudo-terminal has no
// UART, so nothing is left to wait for once its queue is empty.
void WaitLineIdle(int fd, uint32_t bps, int stallMs) {
  if (IsPseudoTerminal(fd)) return;
  int64_t deadline = NowMs() + stallMs;
  unsigned int lsr = 0;
  while (ioctl(fd, TIOCSERGETLSR, &lsr) == 0) {
    if ((lsr & TIOCSER_TEMT) || NowMs() >= deadline) return;
    usleep(1000);
  }
  usleep(static_cast<useconds_t>(64ull * 10 * 1000000 / (bps ? bps : 9600)));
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

// Puts the table's settings on the line.
bool ConfigureSerial(int fd, const SerialSettings& s) {
  termios tio;
  if (tcgetattr(fd, &tio) != 0) return false;
  tio = RawLineSettings(tio, s);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

termios RawLineSettings(termios tio, const SerialSettings& s) {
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
  return tio;
}

std::unique_ptr<OpenTarget> OpenPrinterTarget(const PortTarget& t, const PortLimits& limits,
                                              PortCounters& counters, uint8_t* status,
                                              std::string* why) {
  *status = kStatusIoError;
  int fd = -1;
  OpenKind kind = OpenKind::PrinterDevice;
  switch (t.kind) {
    case PortTargetKind::Device:
      fd = OpenPrinterDevice(t.path, status, why);
      break;
    case PortTargetKind::Socket:
      fd = ConnectTcp(t.host, t.port, limits.connectMs, why);
      kind = OpenKind::Socket;
      if (fd < 0) *status = kStatusIoError | kStatusTimeOut;
      break;
    case PortTargetKind::File:
      fd = OpenCaptureFile(t.path, why);
      kind = OpenKind::CaptureFile;
      break;
    case PortTargetKind::Cups: {
      auto job = OpenCupsQueue(t, limits, counters, why);
      if (job) *status = kReadyStatus;
      return job;
    }
  }
  if (fd < 0) return nullptr;
  *status = kReadyStatus;
  auto target = Wrap(kind, fd, kind == OpenKind::Socket, limits, counters);
  if (kind == OpenKind::CaptureFile) target->appendStart = AppendStart(fd);
  return target;
}

std::unique_ptr<OpenTarget> OpenSerialTarget(const PortTarget& t, const PortLimits& limits,
                                             PortCounters& counters, std::string* why) {
  int fd = open(t.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Say(why, OpenProblem(t.path, errno));
    return nullptr;
  }
  if (!isatty(fd)) {
    close(fd);
    Say(why, "not a serial device");
    return nullptr;
  }
  struct stat st {};
  std::string refused = fstat(fd, &st) == 0 ? RefusedDevice(t.path, st, "a serial port") : "";
  if (!refused.empty()) {
    close(fd);
    Say(why, refused);
    return nullptr;
  }
  auto target = Wrap(OpenKind::Serial, fd, false, limits, counters);
  target->serial = t.serial;
  return target;
}

OpenTarget::~OpenTarget() {
  if (lineSet && sink) tcsetattr(sink->fd(), TCSANOW, &savedLine);
  // A data file never finished is never left behind.
  if (!tempPath.empty()) calls->unlink(tempPath.c_str());
}

bool PrepareToSend(OpenTarget& target) {
  if (target.kind != OpenKind::Serial || target.lineSet) return !target.sink->Failed();
  int fd = target.sink->fd();
  bool ok = tcgetattr(fd, &target.savedLine) == 0;
  if (ok) {
    target.lineSet = true;  // from here on the old settings are owed back
    ok = ConfigureSerial(fd, target.serial);
  }
  // Bytes must never go out with settings other than the table's.
  if (!ok) target.sink->Fail(false);
  return ok;
}

std::string CaptureFileProblem(const std::string& path) {
  if (std::string refused = NotAPrinter(path); !refused.empty()) return refused;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return std::string("cannot open: ") + std::strerror(errno);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (access(dir.c_str(), W_OK | X_OK) != 0)
      return std::string("cannot create: ") + std::strerror(errno);
    return {};
  }
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (access(path.c_str(), W_OK) != 0)
    return std::string("cannot open: ") + std::strerror(errno) + GroupHint(path);
  return {};
}

std::unique_ptr<OpenTarget> CreateDataFile(const std::string& path, const PortLimits& limits,
                                           PortCounters& counters, const ReplaceCalls& calls) {
  // Only a regular file (or nothing) may stand under the name.
  struct stat old;
  bool exists = lstat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return nullptr;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string temp = dir + "/" + kTemporaryPrefix + "XXXXXX";
  auto hold = std::make_unique<SignalHold>();
  int fd = calls.makeTemporary(temp.data());
  if (fd < 0) return nullptr;
  // Held while it is written, so that a start of the programs does not take it for stale.
  flock(fd, LOCK_EX | LOCK_NB);
  mode_t mask = umask(0);
  umask(mask);
  calls.changeMode(fd, exists ? (old.st_mode & 07777) : (0666 & ~mask));
  auto target = Wrap(OpenKind::DataFile, fd, false, limits, counters);
  target->calls = &calls;
  target->finalPath = path;
  target->tempPath = temp;
  target->hold = std::move(hold);
  return target;
}

bool FinishTarget(OpenTarget& target) {
  PortSink& sink = *target.sink;
  bool ok = !target.abandoned && sink.Flush();
  // A data file must be on the disk before it replaces the old one.
  if (ok && target.kind == OpenKind::DataFile) ok = target.calls->sync(sink.fd()) == 0;
  if (ok && target.kind == OpenKind::Socket) ok = FinishSocket(sink);
  if (ok && target.kind == OpenKind::CupsQueue) ok = target.cups->Finish();
  if (ok && target.kind == OpenKind::Serial) ok = DrainSerial(sink);
  if (!ok && target.kind == OpenKind::Serial) tcflush(sink.fd(), TCOFLUSH);
  // A capture file keeps no part of a stream that did not arrive whole.
  if (!ok && target.appendStart >= 0) CutBack(sink.fd(), target.appendStart);
  if (target.lineSet) {
    if (ok) WaitLineIdle(sink.fd(), target.serial.speed, sink.limits().stallMs);
    if (tcsetattr(sink.fd(), TCSANOW, &target.savedLine) != 0) ok = false;
  }
  target.lineSet = false;
  if (!sink.CloseFd()) ok = false;
  if (!target.tempPath.empty()) {
    if (ok && target.calls->rename(target.tempPath.c_str(), target.finalPath.c_str()) != 0)
      ok = false;
    if (!ok) target.calls->unlink(target.tempPath.c_str());
    target.tempPath.clear();
  }
  target.hold.reset();  // a signal that came meanwhile ends the program now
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
