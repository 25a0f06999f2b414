// The OutputTarget (parallel port, serial port or data file) and the four
// primitives every sender uses: open, readiness test, write, close.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qb {

enum InterfaceKind : uint8_t { InterfaceLpt = 0, InterfaceCom = 1, InterfaceDataFile = 2 };

struct OutputTarget {
  uint8_t InterfaceKind = InterfaceLpt;
  uint8_t LptIndex = 0;
  uint8_t ComIndex = 0;
  char InterfaceName[16] = "LPT1";
  uint16_t PortHandle = 0;
  uint16_t FilterSuspended = 0;
  char DataFilePath[26] = "                         ";  // 25 blanks
  bool WriteFailed = false;  // a write of the open target did not arrive whole
};

// Opens the current target; non-zero on success (the caller stores it in PortHandle).
uint16_t OpenOutput(OutputTarget& out, PortServices& ports);
// 0xFF when the open COM device or data file can take output, 0x00 when not.
uint8_t OutputReady(OutputTarget& out, PortServices& ports);
// Writes the bytes, in order, to the open target.
void WriteOutput(OutputTarget& out, PortServices& ports, const uint8_t* bytes, uint16_t count);
// Closes the target and switches the resident program back on; false when the
// bytes written since OpenOutput did not all arrive (a caller that wrote
// nothing may ignore it).
[[nodiscard]] bool CloseOutput(OutputTarget& out, PortServices& ports);
// Selects the first parallel port (kind, index and name together).
void SelectLpt1(OutputTarget& out);

}  // namespace qb
