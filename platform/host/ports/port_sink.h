// A buffered writer over a non-blocking descriptor that gives up on a target
// that takes no byte for the stall limit, and never dies of SIGPIPE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace qb {

// Time limits of the port targets (settable so tests run quickly).
struct PortLimits {
  int connectMs = 3000;  // a socket target must connect within this
  int stallMs = 10000;   // a target that takes no byte for this long is given up
};

// Counts of the system calls that moved bytes (for the benchmarks).
struct PortCounters {
  uint64_t writeCalls = 0;
  uint64_t bytesWritten = 0;
};

class PortSink {
 public:
  // Where a sink without a descriptor hands its bytes; false when they did not arrive.
  using Deliver = std::function<bool(const uint8_t*, size_t)>;

  PortSink(int fd, bool socket, const PortLimits& limits, PortCounters& counters);
  // A sink whose bytes go to deliver instead of a descriptor (a CUPS job).
  PortSink(Deliver deliver, const PortLimits& limits, PortCounters& counters);
  ~PortSink();
  PortSink(const PortSink&) = delete;
  PortSink& operator=(const PortSink&) = delete;

  // Buffers bytes, writing them out once the buffer is full; false once the target failed.
  // Small pieces that fit without filling the buffer are copied here, inline;
  // a block of kDirectAt bytes or more is written straight from the caller's
  // memory (after what is buffered), without a copy.
  bool Append(const uint8_t* bytes, size_t count) {
    if (buffer_ && !failed_ && count < kDirectAt && count < kFlushAt - used_) {
      std::memcpy(buffer_.get() + used_, bytes, count);
      used_ += count;
      return true;
    }
    return AppendFilling(bytes, count);
  }
  // Writes every buffered byte; false on an error or a stall.
  bool Flush();
  // True after an error or a stall; the stream did not arrive.
  bool Failed() const { return failed_; }
  // True when the failure was a stall (the target took nothing for the limit).
  bool Stalled() const { return stalled_; }
  int fd() const { return fd_; }
  const PortLimits& limits() const { return limits_; }
  // Marks the target failed (a check after the bytes went out found a fault).
  void Fail(bool stalled);
  // Closes the descriptor; false when the close reported an error.
  bool CloseFd();

 private:
  // Bytes kept before they are written out; a settings stream fits whole.
  static constexpr size_t kFlushAt = 64 * 1024;
  // Blocks at least this large go out without passing through the buffer.
  static constexpr size_t kDirectAt = 4096;

  // Append's other cases: the first byte of the sink, a failed target, a
  // full buffer, a large block.
  bool AppendFilling(const uint8_t* bytes, size_t count);
  // Writes bytes out whole; every byte taken moves the stall deadline on.
  bool WriteOut(const uint8_t* bytes, size_t count);

  int fd_;
  bool socket_;
  PortLimits limits_;
  PortCounters& counters_;
  Deliver deliver_;
  std::unique_ptr<uint8_t[]> buffer_;  // kFlushAt bytes, allocated at the first byte
  size_t used_ = 0;                    // bytes buffered and not yet written
  bool failed_ = false;
  bool stalled_ = false;
};

// Milliseconds on the monotonic clock.
int64_t NowMs();
// Waits for events on fd for at most ms; the poll result (0 on time-out).
int PollFor(int fd, short events, int64_t ms, short* revents);

}  // namespace qb
