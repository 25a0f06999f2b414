// Key F4: the interface cycle over the parallel ports, the serial ports that
// answer ready and, where the program offers it, the data file.
#include "output/interface_cycle.h"

#include <cstring>

#include "model/gb2312.h"

namespace qb {

namespace {

// Sets the target name to prefix + digit ('1' + index).
void NamePort(OutputTarget& out, const char* prefix, uint8_t index) {
  std::memset(out.InterfaceName, 0, sizeof out.InterfaceName);
  std::memcpy(out.InterfaceName, prefix, 3);
  out.InterfaceName[3] = static_cast<char>('1' + index);
}

// What follows the last serial port: the data file where it is offered, else LPT1.
void AfterSerialPorts(OutputTarget& out, const InterfaceCycle& cycle) {
  if (!cycle.offersDataFile) {
    SelectLpt1(out);
    return;
  }
  const char* name = Gb("文件");
  out.InterfaceKind = InterfaceDataFile;
  std::memset(out.InterfaceName, 0, sizeof out.InterfaceName);
  std::memcpy(out.InterfaceName, name, std::strlen(name));
}

}  // namespace

// Opens each serial port from ComIndex on and keeps the first that answers ready.
void FindReadyComPort(OutputTarget& out, PortServices& ports, const InterfaceCycle& cycle) {
  out.InterfaceKind = InterfaceCom;
  while (out.ComIndex < cycle.serialPorts) {
    NamePort(out, "COM", out.ComIndex);
    out.PortHandle = OpenOutput(out, ports);
    if (out.PortHandle != 0) {
      bool ready = OutputReady(out, ports) != 0x00;
      // Only a probe: nothing was written, so the close has nothing to lose.
      (void)CloseOutput(out, ports);
      if (ready) return;
    }
    ++out.ComIndex;
  }
  AfterSerialPorts(out, cycle);
}

// Moves the OutputTarget one step along the cycle.
void NextInterface(OutputTarget& out, PortServices& ports, const InterfaceCycle& cycle) {
  switch (out.InterfaceKind) {
    case InterfaceLpt:
      if (out.LptIndex + 1 < cycle.printerPorts) {
        ++out.LptIndex;
        NamePort(out, "LPT", out.LptIndex);
      } else {
        out.InterfaceKind = InterfaceCom;
        out.ComIndex = 0;
        FindReadyComPort(out, ports, cycle);
      }
      break;
    case InterfaceCom:
      if (out.ComIndex + 1 < cycle.serialPorts) {
        ++out.ComIndex;
        FindReadyComPort(out, ports, cycle);
      } else {
        AfterSerialPorts(out, cycle);
      }
      break;
    default:
      SelectLpt1(out);
      break;
  }
}

}  // namespace qb
