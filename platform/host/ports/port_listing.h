// The listing of --ports: what each DOS port name stands for, its state now,
// and where that came from. Probing sends no byte to any printer.
#pragma once

#include <string>
#include <vector>

#include "platform/host/ports/port_sink.h"
#include "platform/host/ports/port_table.h"

namespace qb {

// One port of the listing.
struct PortLine {
  std::string name;    // "LPT1", "COM3"
  std::string target;  // as a table would write it, shown safely
  std::string state;   // "ready", "busy", "no device", "connection refused", ...
  std::string source;  // "FILE:LINE" or "discovered"
};

// A target as a table line writes it (a serial port with its settings), shown safely.
std::string DescribeTarget(const PortTarget& target, bool serial);
// Probes every port of the table: a device is opened and asked its status, a
// socket is connected and closed, a CUPS queue's state is asked of its
// scheduler, a file is checked for appending without creating it, and a
// serial line is opened as it is and asked whether it can take bytes.
std::vector<PortLine> ProbePorts(const PortTable& table, const PortLimits& limits = {});
// The listing: a line naming the table (or discovery), then one aligned line per port.
std::string ListPorts(const PortTable& table, const PortLimits& limits = {});

}  // namespace qb
