// One send: opens the OutputTarget, tests a serial port or data file for
// readiness, writes the bytes and closes the target, reporting whether every
// byte arrived. The settings stream, patterns and form feeds all go this way.
#include "output/send_stream.h"

#include "output/command_stream.h"

namespace qb {

namespace {

// A failed send: a data file that did not get the whole stream is removed.
SendResult FailSend(OutputTarget& out, PortServices& ports, bool fileCreated, SendResult why) {
  if (fileCreated) ports.RemoveFile(out.DataFilePath);
  return why;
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
    CloseOutput(out, ports);
    return SendResult::NotReady;
  }
  pieces([&](std::span<const uint8_t> piece) {
    WriteOutput(out, ports, piece.data(), static_cast<uint16_t>(piece.size()));
  });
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
