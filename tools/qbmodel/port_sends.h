// Sending one model's stream to many ports at once: each send runs in a
// process of its own, through the programs' own send, a given number at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/program_kind.h"
#include "tools/qbmodel/send_targets.h"

namespace qb::tool {

// How the send to one --port argument ended.
struct PortOutcome {
  std::string arg;      // as given
  std::string label;    // how the report names it
  bool done = false;    // the send has ended
  bool sent = false;    // the whole stream arrived
  std::string problem;  // why not, when it did not
};

// Default of --jobs.
inline constexpr int kDefaultJobs = 4;

// Sends the image's stream to one resolved target through the programs' send;
// empty when it arrived whole, else why not.
std::string Deliver(SendTarget& t, std::vector<uint8_t>& image, ProgramKind kind);

// Resolves every port (the port table is read once) and sends to them, jobs
// at once, each send in a child process; finished(i) is called as port i's
// send ends, in whatever order they end. A child that ends without reporting
// the stream sent counts as failed.
// out gets one entry per port before the first call of finished.
void SendToPorts(const std::vector<std::string>& ports, std::vector<uint8_t>& image,
                 ProgramKind kind, int jobs, std::vector<PortOutcome>& out,
                 const std::function<void(size_t)>& finished);

}  // namespace qb::tool
