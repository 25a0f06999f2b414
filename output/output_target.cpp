// The four output primitives over the port services, and the switching of the
// resident multiplex program around every open target.
#include "output/output_target.h"

#include <cstring>

namespace qb {

namespace {

constexpr uint16_t kResidentQuery = 0x4FB1;
constexpr uint16_t kResidentSwitch = 0x4FB2;
constexpr uint8_t kPrinterNotBusy = 0x80;

// Switches the resident program off when it answers and is on.
void SuspendResident(OutputTarget& out, PortServices& ports) {
  uint8_t bl = 0;
  uint16_t ax = ports.Multiplex(kResidentQuery, 0, &bl);
  if (ax == 0 && bl != 0) {
    out.FilterSuspended = 0xFF;
    uint8_t ignored = 0;
    ports.Multiplex(kResidentSwitch, 0, &ignored);
  }
}

}  // namespace

// Opens the current target by its kind; the resident program goes off while it is open.
uint16_t OpenOutput(OutputTarget& out, PortServices& ports) {
  uint16_t result = 0;
  switch (out.InterfaceKind) {
    case InterfaceLpt:
      result = (ports.PrinterStatus(out.LptIndex) & kPrinterNotBusy) ? 1 : 0;
      break;
    case InterfaceCom:
      result = ports.OpenDevice(out.InterfaceName);
      break;
    default:
      result = ports.CreateFile(out.DataFilePath);
      break;
  }
  out.FilterSuspended = 0;
  out.WriteFailed = false;
  if (result != 0) SuspendResident(out, ports);
  return result;
}

// Output status of the open COM device or data file (a parallel port is always ready here).
uint8_t OutputReady(OutputTarget& out, PortServices& ports) {
  if (out.InterfaceKind == InterfaceLpt) return 0xFF;
  return ports.OutputStatus(out.PortHandle);
}

// Writes the bytes; a failed write is kept in WriteFailed and later bytes are
// dropped, since the stream can no longer arrive whole.
void WriteOutput(OutputTarget& out, PortServices& ports, const uint8_t* bytes, uint16_t count) {
  if (count == 0 || out.WriteFailed) return;
  if (out.InterfaceKind == InterfaceLpt) {
    if (ports.PrinterPrintBytes(out.LptIndex, bytes, count) & kPrinterFailed)
      out.WriteFailed = true;
    return;
  }
  long taken = ports.Write(out.PortHandle, bytes, count);
  if (taken != static_cast<long>(count)) out.WriteFailed = true;
}

// Delivers and closes the target, then switches the resident program on again.
bool CloseOutput(OutputTarget& out, PortServices& ports) {
  bool delivered = !out.WriteFailed;
  if (out.InterfaceKind == InterfaceLpt) {
    if (!ports.PrinterFinish(out.LptIndex)) delivered = false;
  } else {
    if (!ports.Close(out.PortHandle)) delivered = false;
  }
  if (out.FilterSuspended != 0) {
    uint8_t ignored = 0;
    ports.Multiplex(kResidentSwitch, 1, &ignored);
  }
  return delivered;
}

// LPT1 becomes the target: kind, index and name together; ComIndex stays.
void SelectLpt1(OutputTarget& out) {
  out.InterfaceKind = InterfaceLpt;
  out.LptIndex = 0;
  std::memset(out.InterfaceName, 0, sizeof out.InterfaceName);
  std::memcpy(out.InterfaceName, "LPT1", 4);
}

}  // namespace qb
