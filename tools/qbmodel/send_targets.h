// The targets of qbmodel send: DOS port names found in the port table, or a
// target written as the table writes one.
#pragma once

#include <string>

#include "output/output_target.h"
#include "platform/host/ports/port_table.h"

namespace qb::tool {

// One --port argument made ready for the output primitives.
struct SendTarget {
  std::string label;                             // how the report names it
  PortTable table;                               // the ports the target is reached through
  OutputTarget out;                              // the port within table
  std::string where;                             // the Linux target, for messages
  PortTargetKind kind = PortTargetKind::Device;  // of the Linux target
  std::string problem;                           // why it cannot be sent to; empty when it can
};

// Resolves a port argument. A name LPTn or COMn (any case) is looked up in the
// user's or the system's port table (loaded once, into *shared); anything
// else is parsed as a parallel-port target of the table ("socket://HOST:PORT",
// "file:PATH", "cups:QUEUE", a device path).
SendTarget ResolveSendTarget(const std::string& arg, PortTable* shared, bool* loaded,
                             std::string* loadError);

}  // namespace qb::tool
