// Key F4: the interface cycle over the parallel ports, the serial ports that
// answer ready and, in LIVEDSK, the data file; the header shows the new target.
#include "output/interface_cycle.h"

#include <cstring>

#include "console/screen.h"

namespace qb {

namespace {

// "文件", the data-file interface name, in GB2312.
constexpr char kDataFileName[] = "\xCE\xC4\xBC\xFE";

// Sets the target name to prefix + digit ('1' + index).
void NamePort(OutputTarget& out, const char* prefix, uint8_t index) {
  std::memset(out.InterfaceName, 0, sizeof out.InterfaceName);
  std::memcpy(out.InterfaceName, prefix, 3);
  out.InterfaceName[3] = static_cast<char>('1' + index);
}

// What follows the last serial port: LPT1 in BOOTDESK, the data file in LIVEDSK.
void AfterSerialPorts(Program& p) {
  OutputTarget& out = p.output;
  if (p.kind == ProgramKind::Bootdesk) {
    SelectLpt1(out);
    return;
  }
  out.InterfaceKind = InterfaceDataFile;
  std::memset(out.InterfaceName, 0, sizeof out.InterfaceName);
  std::memcpy(out.InterfaceName, kDataFileName, sizeof kDataFileName - 1);
}

}  // namespace

// Opens each serial port from ComIndex on and keeps the first that answers ready.
void FindReadyComPort(Program& p) {
  OutputTarget& out = p.output;
  PortServices& ports = p.platform.ports;
  out.InterfaceKind = InterfaceCom;
  while (out.ComIndex < p.term.SerialPortCount) {
    NamePort(out, "COM", out.ComIndex);
    out.PortHandle = OpenOutput(out, ports);
    if (out.PortHandle != 0) {
      bool ready = OutputReady(out, ports) != 0x00;
      CloseOutput(out, ports);
      if (ready) return;
    }
    ++out.ComIndex;
  }
  AfterSerialPorts(p);
}

// Moves the OutputTarget one step along the cycle and redraws the header.
void NextInterface(Program& p) {
  OutputTarget& out = p.output;
  switch (out.InterfaceKind) {
    case InterfaceLpt:
      if (out.LptIndex + 1 < p.term.PrinterPortCount) {
        ++out.LptIndex;
        NamePort(out, "LPT", out.LptIndex);
      } else {
        out.InterfaceKind = InterfaceCom;
        out.ComIndex = 0;
        FindReadyComPort(p);
      }
      break;
    case InterfaceCom:
      if (out.ComIndex + 1 < p.term.SerialPortCount) {
        ++out.ComIndex;
        FindReadyComPort(p);
      } else {
        AfterSerialPorts(p);
      }
      break;
    default:
      SelectLpt1(out);
      break;
  }
  RedrawScreen(p, REDRAW_HEADER);
}

}  // namespace qb
