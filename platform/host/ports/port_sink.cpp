// The buffered, stall-limited writer of the port targets.
#include "platform/host/ports/port_sink.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace qb {

namespace {

// Pause before retrying a device that reports ready but refuses bytes.
constexpr int kRetryPauseMs = 10;

}  // namespace

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int PollFor(int fd, short events, int64_t ms, short* revents) {
  pollfd p{fd, events, 0};
  int r;
  do {
    r = poll(&p, 1, static_cast<int>(ms < 0 ? 0 : ms));
  } while (r < 0 && errno == EINTR);
  if (revents) *revents = p.revents;
  return r;
}

PortSink::PortSink(int fd, bool socket, const PortLimits& limits, PortCounters& counters)
    : fd_(fd), socket_(socket), limits_(limits), counters_(counters) {}

PortSink::PortSink(Deliver deliver, const PortLimits& limits, PortCounters& counters)
    : fd_(-1), socket_(false), limits_(limits), counters_(counters), deliver_(std::move(deliver)) {}

PortSink::~PortSink() {
  CloseFd();
}

bool PortSink::CloseFd() {
  if (fd_ < 0) return true;
  int r = close(fd_);
  fd_ = -1;
  return r == 0 || errno == EINTR;
}

void PortSink::Fail(bool stalled) {
  failed_ = true;
  stalled_ = stalled_ || stalled;
  used_ = 0;
}

// The buffer is allocated whole at the first byte (uninitialised: every byte
// is copied in before it is written); a full buffer is written out before
// more goes in.
bool PortSink::AppendFilling(const uint8_t* bytes, size_t count) {
  if (failed_) return false;
  if (count >= kDirectAt) return Flush() && WriteOut(bytes, count);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kFlushAt);
  while (count > 0) {
    size_t n = std::min(count, kFlushAt - used_);
    std::memcpy(buffer_.get() + used_, bytes, n);
    used_ += n;
    bytes += n;
    count -= n;
    if (used_ == kFlushAt && !Flush()) return false;
  }
  return true;
}

// Writes the buffer out.
bool PortSink::Flush() {
  if (failed_) return false;
  if (used_ == 0) return true;
  if (!WriteOut(buffer_.get(), used_)) return false;
  used_ = 0;
  return true;
}

bool PortSink::WriteOut(const uint8_t* bytes, size_t count) {
  if (deliver_) {
    ++counters_.writeCalls;
    if (!deliver_(bytes, count)) {
      Fail(false);
      return false;
    }
    counters_.bytesWritten += count;
    return true;
  }
  size_t done = 0;
  int64_t deadline = NowMs() + limits_.stallMs;
  bool refusedWhenReady = false;
  while (done < count) {
    const uint8_t* p = bytes + done;
    size_t left = count - done;
    ssize_t n = socket_ ? send(fd_, p, left, MSG_NOSIGNAL) : write(fd_, p, left);
    ++counters_.writeCalls;
    if (n > 0) {
      done += static_cast<size_t>(n);
      counters_.bytesWritten += static_cast<uint64_t>(n);
      deadline = NowMs() + limits_.stallMs;
      refusedWhenReady = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      Fail(false);  // a reset peer, a full disk, a device error
      return false;
    }
    int64_t left_ms = deadline - NowMs();
    if (left_ms <= 0) {
      Fail(true);
      return false;
    }
    // Some printer drivers report ready (or hung up) and still take no byte
    // without an error: pause instead of spinning until the stall limit.
    if (refusedWhenReady) usleep(kRetryPauseMs * 1000);
    short revents = 0;
    int r = PollFor(fd_, POLLOUT, left_ms, &revents);
    refusedWhenReady = r > 0;
    if (r > 0 && (revents & (POLLERR | POLLNVAL)) && !(revents & POLLOUT)) {
      Fail(false);
      return false;
    }
  }
  return true;
}

}  // namespace qb
