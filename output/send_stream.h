// One send to the OutputTarget (the settings stream, a pattern, a form feed):
// open, the readiness test, the bytes, close.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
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

// How a send command ended, as its callers tell it (the numbers are the
// data-file output's: 0 sent, 1 not sent, 2 cancelled).
enum class SendOutcome : uint8_t {
  Sent = 0,       // every byte arrived
  NotSent = 1,    // the bytes did not arrive; message 6 was shown
  Cancelled = 2,  // nothing was sent: the user stopped first, or there was nothing to send
};

// How one write to the target ended.
enum class SendResult : uint8_t {
  Sent,       // every byte arrived
  NotOpened,  // the target did not open (or, a parallel port, was busy)
  NotReady,   // a serial port or data file could not take output
  NotWhole,   // the stream did not arrive whole
};

// Hands bytes to the sink piece by piece.
using PieceSink = std::function<void(std::span<const uint8_t>)>;
using PieceSource = std::function<void(const PieceSink& sink)>;

// One send to the current target: open, the readiness test of a serial port
// or data file (when asked for), the pieces, close. A data file that did not
// get every byte is removed.
SendResult SendToTarget(OutputTarget& out, PortServices& ports, const PieceSource& pieces,
                        bool testReadiness = true);
// Sends the settings stream to the current target.
SendResult SendCommandStream(OutputTarget& out, PortServices& ports, const StreamSource& src);

}  // namespace qb
