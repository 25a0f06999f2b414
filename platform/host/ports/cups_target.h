// CUPS queues as printer targets: the queue's state as the scheduler reports
// it, and one raw job per send, accepted whole or failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/ports/port_sink.h"
#include "platform/host/ports/port_table.h"

namespace qb {

// What the scheduler says of a queue.
enum class CupsState : uint8_t {
  Ready,          // exists, accepts jobs, is not stopped
  Stopped,        // exists but is stopped (disabled)
  Rejecting,      // exists but does not accept jobs
  NeedsPassword,  // its jobs need credentials, which are never given
  Missing,        // the scheduler has no such queue
  Unreachable     // the scheduler did not answer (detail says why)
};

struct CupsStatus {
  CupsState state = CupsState::Unreachable;
  std::string detail;  // for Unreachable: the server and the reason
};

// The name given to every job in the queue.
inline constexpr char kCupsJobName[] = "Quillarbridge settings";

// One send to a CUPS queue. The constructor connects to the queue's server
// and asks for the queue's state; a job is created only when bytes follow,
// and is cancelled when it cannot be finished.
class CupsJob {
 public:
  CupsJob(const PortTarget& target, const PortLimits& limits);
  ~CupsJob();
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;

  // The queue's state when the job was opened.
  const CupsStatus& Status() const { return status_; }
  // Sends bytes into the job, creating it first; false once the job failed.
  bool Write(const uint8_t* bytes, size_t count);
  // Ends the document; true when the scheduler accepted the whole job (or
  // nothing was written, so no job was needed).
  bool Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  CupsStatus status_;
};

}  // namespace qb
