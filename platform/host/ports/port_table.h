// The port table: which Linux target stands behind each DOS port name (LPT1..,
// COM1..), read from the user's or the system's table or discovered.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>

namespace qb {

// Where the bytes of a port go.
enum class PortTargetKind : uint8_t { Device, Socket, File, Cups };

enum class FlowControl : uint8_t { None, RtsCts, XonXoff };

// Line settings of a serial port.
struct SerialSettings {
  uint32_t speed = 9600;
  uint8_t dataBits = 8;
  char parity = 'N';  // 'N', 'E' or 'O'
  uint8_t stopBits = 1;
  FlowControl flow = FlowControl::None;
};

struct PortTarget {
  PortTargetKind kind = PortTargetKind::Device;
  std::string path;       // device or file path
  std::string host;       // socket targets; CUPS targets on a named server (else empty)
  uint16_t port = 9100;   // socket targets; CUPS targets on a named server
  std::string queue;      // CUPS targets: the destination's name
  SerialSettings serial;  // COM ports
  int line = 0;           // the table line that gave it (0 when discovered)
};

struct PortTable {
  std::map<int, PortTarget> lpt;  // key: n of LPTn (1-based)
  std::map<int, PortTarget> com;  // key: n of COMn (1-based)
  std::string source;             // the file read, or "discovered"
};

// Where the system's table is read when the user has none.
inline constexpr char kSystemPortTable[] = "/etc/quillarbridge/ports";
// Where the user's table is read: $XDG_CONFIG_HOME/quillarbridge/ports, by
// default ~/.config/quillarbridge/ports; empty when there is no home folder.
std::string UserPortTablePath();
// Reads the user's table ($XDG_CONFIG_HOME/quillarbridge/ports, default
// ~/.config/quillarbridge/ports), else /etc/quillarbridge/ports, else discovers
// the ports. False (with error naming the file, the line and what is wrong)
// when a table exists but is malformed or cannot be read.
bool LoadPortTable(PortTable& table, std::string& error);
// Reads the table in the given file; false with an error as above.
bool LoadPortTableFrom(const std::string& path, PortTable& table, std::string& error);
// Parses table text; fileName is only used in error messages. A UTF-8
// byte-order mark at the start is skipped.
bool ParsePortTable(const std::string& text, const std::string& fileName, PortTable& table,
                    std::string& error);
// Ports found on this machine: printers from /dev/usb/lp* then /dev/lp*,
// serial ports from /dev/ttyS* with a UART, /dev/ttyUSB*, /dev/ttyACM*, but
// never our own terminal or the system console.
PortTable DiscoverPorts();
// Why the device at path, of the given status, can never stand for a port
// (role: "a printer", "a serial port"): a block device, this program's own
// terminal, the system console; empty when it can.
std::string RefusedDevice(const std::string& path, const struct stat& st, const char* role);
// The same for a path as it stands now (links followed); empty when nothing is there.
std::string RefusedTarget(const std::string& path, const char* role);
// The INT 11h equipment word for the table: serial ports in bits 9-11 (at most
// 7), parallel ports in bits 14-15 (at most 3), counted to the highest name.
uint16_t EquipmentWordOf(const PortTable& table);

// The highest port numbers the equipment word can report.
inline constexpr int kMaxLpt = 3;
inline constexpr int kMaxCom = 7;

}  // namespace qb
