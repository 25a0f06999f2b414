// One send: opens the OutputTarget, tests a serial port or data file for
// readiness, writes the bytes and closes the target, reporting whether every
// byte arrived. The settings stream, patterns and form feeds all go this way.
#include "output/send_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "output/command_stream.h"

namespace qb {

namespace {

// A failed send: a data file that did not get the whole stream is removed.
SendResult FailSend(OutputTarget& out, PortServices& ports, bool fileCreated, SendResult why) {
  if (fileCreated) ports.RemoveFile(out.DataFilePath);
  return why;
}

// The largest block one WriteOutput takes.
constexpr size_t kBlock = 0xFFFF;

// Hands the pieces to the target gathered into blocks as large as one
// WriteOutput takes: the port sees one call per block, not one per piece.
void GatherIntoBlocks(OutputTarget& out, PortServices& ports, const PieceSource& pieces) {
  auto block = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
  size_t used = 0;
  auto flush = [&] {
    if (used > 0) WriteOutput(out, ports, block.get(), static_cast<uint16_t>(used));
    used = 0;
  };
  uint8_t* base = block.get();
  pieces([&](std::span<const uint8_t> piece) {
    const uint8_t* bytes = piece.data();
    size_t left = piece.size();
    if (left <= kBlock - used) {  // the usual case: the piece fits
      std::memcpy(base + used, bytes, left);
      used += left;
      return;
    }
    while (left > 0) {
      if (used == kBlock) flush();
      size_t n = std::min(left, kBlock - used);
      std::memcpy(base + used, bytes, n);
      used += n;
      bytes += n;
      left -= n;
    }
  });
  flush();
}

}  // namespace

// One send to the current target.
SendResult SendToTarget(OutputTarget& out, PortServices& ports, const PieceSource& pieces,
                        bool testReadiness) {
  out.PortHandle = OpenOutput(out, ports);
  if (out.PortHandle == 0) return SendResult::NotOpened;
  bool isFile = out.InterfaceKind == InterfaceDataFile;
  if (testReadiness && out.InterfaceKind != InterfaceLpt && OutputReady(out, ports) == 0x00) {
    // The data file is dropped before the close, which would otherwise keep it.
    if (isFile) ports.RemoveFile(out.DataFilePath);
    // Nothing was written, and the send fails whatever the close says.
    (void)CloseOutput(out, ports);
    return SendResult::NotReady;
  }
  GatherIntoBlocks(out, ports, pieces);
  if (!CloseOutput(out, ports)) return FailSend(out, ports, isFile, SendResult::NotWhole);
  return SendResult::Sent;
}

// Sends the settings stream to the current target.
SendResult SendCommandStream(OutputTarget& out, PortServices& ports, const StreamSource& src) {
  return SendToTarget(out, ports, [&](const PieceSink& sink) {
    BuildCommandStream(src.image, src.modeName, src.kind, src.lastItemIndex, sink);
  });
}

}  // namespace qb
