// What send and apply say about their ports: a line per port on standard
// output in the order given, a progress line and a closing summary on a
// terminal's standard error, and the ports as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qbmodel/json_out.h"
#include "tools/qbmodel/port_sends.h"

namespace qb::tool {

class SendReport {
 public:
  // Lines on standard output unless json; progress when standard error is a terminal.
  SendReport(const std::vector<PortOutcome>& outcomes, size_t bytes, bool json);
  // Port i's send has ended: prints the lines now in order, updates the progress.
  void Finished(size_t i);
  // Clears the progress line; on a terminal, lists the failed ports and the counts.
  void End();

 private:
  // Redraws the progress line ("12/300 sent, 1 failed").
  void Progress();

  const std::vector<PortOutcome>& outcomes_;
  size_t bytes_;
  bool json_;
  bool terminal_;
  size_t printed_ = 0, sent_ = 0, failed_ = 0;
};

// Sends to every port (jobs at once, 0 for the default) with the report above
// running; the outcomes in the order given.
std::vector<PortOutcome> SendAndReport(const std::vector<std::string>& ports,
                                       std::vector<uint8_t>& image, ProgramKind kind, int jobs,
                                       size_t bytes, bool json);
// send --json: the file, its printer and mode, the stream's size and the ports.
std::string SendJson(const std::string& path, std::vector<uint8_t>& image,
                     const std::vector<PortOutcome>& outcomes, size_t bytes);
// The printer and mode members of a JSON object.
void PrinterJson(JsonWriter& j, std::vector<uint8_t>& image);
// A port's report line: "PORT: sent N bytes" or "PORT: failed: why".
std::string PortLine(const PortOutcome& o, size_t bytes);
// The ports as a JSON array member "ports", with the counts "ports_sent" and "ports_failed".
void PortsJson(JsonWriter& j, const std::vector<PortOutcome>& outcomes, size_t bytes);
// True when every port received the whole stream.
bool AllSent(const std::vector<PortOutcome>& outcomes);

}  // namespace qb::tool
