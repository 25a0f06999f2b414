// SendSettings: opens the OutputTarget, writes the CommandStream into it and
// closes it, reporting a send that did not arrive whole with message 6.
#include <cstring>
#include <string_view>

#include "console/dialogs.h"
#include "output/command_stream.h"

namespace qb {

namespace {

constexpr uint8_t kPrinterNotReady = 6;

// The current mode name as a text (the field is NUL-terminated within 16 bytes).
std::string_view CurrentModeOf(const Program& p) {
  const char* name = p.model.CurrentModeName;
  return std::string_view(name, strnlen(name, sizeof p.model.CurrentModeName));
}

// Message 6 after a failed send; a data file that did not get the whole stream is removed.
uint8_t FailSend(Program& p, bool fileCreated) {
  if (fileCreated) p.platform.ports.RemoveFile(p.output.DataFilePath);
  ShowMessageAndWait(p, kPrinterNotReady);
  return 1;
}

}  // namespace

// 0 when the whole stream reached the target, 1 when it did not (message 6 shown).
uint8_t SendSettings(Program& p) {
  OutputTarget& out = p.output;
  PortServices& ports = p.platform.ports;
  out.PortHandle = OpenOutput(out, ports);
  if (out.PortHandle == 0) return FailSend(p, false);
  bool isFile = out.InterfaceKind == InterfaceDataFile;
  if (out.InterfaceKind != InterfaceLpt && OutputReady(out, ports) == 0x00) {
    CloseOutput(out, ports);
    return FailSend(p, isFile);
  }
  BuildCommandStream(p.image(), CurrentModeOf(p), p.kind, p.screen.LastItemIndex,
                     [&](std::span<const uint8_t> piece) {
                       WriteOutput(out, ports, piece.data(), static_cast<uint16_t>(piece.size()));
                     });
  if (!CloseOutput(out, ports)) return FailSend(p, isFile);
  return 0;
}

}  // namespace qb
