// Key F4: the cycle over parallel ports, ready serial ports and, where the
// program offers it, the data file.
#pragma once

#include <cstdint>

#include "output/output_target.h"

namespace qb {

// What the cycle walks: the port counts of the equipment word and whether the
// data file follows the serial ports.
struct InterfaceCycle {
  uint8_t printerPorts = 0;
  uint8_t serialPorts = 0;
  bool offersDataFile = false;
};

// Moves the OutputTarget to the next interface of the cycle.
void NextInterface(OutputTarget& out, PortServices& ports, const InterfaceCycle& cycle);
// Probes serial ports from ComIndex upward and keeps the first that answers ready.
void FindReadyComPort(OutputTarget& out, PortServices& ports, const InterfaceCycle& cycle);

}  // namespace qb
