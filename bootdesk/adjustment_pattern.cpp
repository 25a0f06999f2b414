// The adjustment-pattern print: finds the item's pattern record, opens the
// OutputTarget, tests a serial port for readiness, and writes the pattern
// bytes with nothing before or after them.
#include "bootdesk/adjustment_pattern.h"

#include "console/dialogs.h"
#include "console/screen.h"
#include "model/model_file.h"
#include "output/output_target.h"

namespace qb {

namespace {

constexpr uint8_t kPrinterNotReady = 6;

// Message 6 after a target that failed; nothing counts as printed.
uint16_t PatternFailed(Program& p) {
  ShowMessageAndWait(p, kPrinterNotReady);
  return 0;
}

}  // namespace

// 1 when the pattern was sent whole; 0 when nothing was sent.
uint16_t PrintAdjustmentPattern(Program& p) {
  Pos item = FindCurrentItem(p);
  ImageView v = p.image();
  Pos record = FindPatternRecord(v, item);
  if (record == kNone) return 0;
  if ((FlagsOf(v, item) & kPatternAllowed) == 0) return 0;
  OutputTarget& out = p.output;
  PortServices& ports = p.platform.ports;
  out.PortHandle = OpenOutput(out, ports);
  if (out.PortHandle == 0) return PatternFailed(p);
  if (out.InterfaceKind != InterfaceLpt && OutputReady(out, ports) == 0x00) {
    CloseOutput(out, ports);
    return PatternFailed(p);
  }
  std::span<const uint8_t> bytes = PatternBytesOf(v, record);
  WriteOutput(out, ports, bytes.data(), static_cast<uint16_t>(bytes.size()));
  // A pattern that did not arrive whole is not printed.
  if (!CloseOutput(out, ports)) return PatternFailed(p);
  return 1;
}

}  // namespace qb
