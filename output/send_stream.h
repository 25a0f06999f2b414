// One send of the settings CommandStream to the OutputTarget: open, the
// readiness test, the stream, close.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/image_view.h"
#include "model/program_kind.h"
#include "output/output_target.h"

namespace qb {

// What a send writes: the loaded image, its mode name and program kind (which
// decide the stream's form), and the last chain item to send.
struct StreamSource {
  ImageView image;
  std::string_view modeName;
  ProgramKind kind;
  uint8_t lastItemIndex;
};

// How a send ended.
enum class SendResult : uint8_t {
  Sent,       // every byte arrived
  NotOpened,  // the target did not open (or, a parallel port, was busy)
  NotReady,   // a serial port or data file could not take output
  NotWhole,   // the stream did not arrive whole
};

// Sends the stream to the current target. A data file that did not get the
// whole stream is removed.
SendResult SendCommandStream(OutputTarget& out, PortServices& ports, const StreamSource& src);

}  // namespace qb
