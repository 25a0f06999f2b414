// Reading, checking and discovering the port table.
#include "platform/host/ports/port_table.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/serial.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/files/small_files.h"
#include "platform/host/ports/printable_text.h"
#include "platform/host/terminal/own_terminals.h"

namespace qb {

namespace {

// A device target at path with the default serial settings.
PortTarget DeviceAt(const std::string& path) {
  PortTarget t;
  t.path = path;
  return t;
}

// The error text in ParseSerialOption spells these speeds out by hand, so a speed added or dropped
// here must be changed there too.
constexpr uint32_t kSpeeds[] = {300,   600,   1200,  2400,   4800,  9600,
                                19200, 38400, 57600, 115200, 230400};
// LoadPortTableFrom compares the text with this after each chunk it reads, and its error message
// states the limit in words.
constexpr size_t kMaxTableSize = 64 * 1024;
constexpr uint16_t kCupsPort = 631;
constexpr size_t kMaxQueueName = 127;
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The line without its comment ('#' at the start or after a blank) and outer blanks.
std::string StripLine(const std::string& line) {
  // A '#' inside a word is part of the word: "file:/tmp/a#b" stays whole, while "/dev/lp0 # desk"
  // loses everything from the '#'.
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
      end = i;
      break;
    }
  }
  // On a line that is all blanks or comment, b runs up to end and the second loop stops at once,
  // so end - b is 0 and the result is empty, never a negative length.
  size_t b = 0;
  while (b < end && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
  while (end > b && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
  return line.substr(b, end - b);
}

// Upper-case copy of an ASCII text.
std::string Upper(std::string s) {
  // The cast to unsigned char matters because toupper is undefined for negative values, which
  // bytes above 0x7F have where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A decimal number within [1, max], or 0.
uint32_t Number(const std::string& s, uint32_t max) {
  // Nine digits reach at most 999999999, which fits 32 bits, so the sum below cannot overflow
  // before it is compared with max. Since 0 is the failure value, a written "0" is refused like
  // any other bad number; leading zeros are accepted.
  if (s.empty() || s.size() > 9) return 0;
  uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  return n <= max ? n : 0;
}

// "HOST[:PORT]" of a scheme:// target (HOST may be an IPv6 address in
// brackets); the port is defaultPort when none is given.
bool ParseHostPort(const std::string& rest, const char* scheme, uint16_t defaultPort, PortTarget& t,
                   std::string& what) {
  std::string host = rest, port;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) {
      what = std::string("unclosed '[' in ") + scheme + " address";
      return false;
    }
    // The brackets are dropped here and HostPort of the listing puts them back: "[::1]:9100"
    // becomes host "::1" and port "9100".
    host = rest.substr(1, close - 1);
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        what = "expected ':PORT' after ']'";
        return false;
      }
      port = after.substr(1);
    }
  } else {
    // Splitting at the last colon exposes a bare IPv6 address: "fe80::1" gives host "fe80:" and
    // port "1", and the colon left in the host has it refused instead of taking the address's last
    // group for a port.
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (host.find(':') != std::string::npos) {
        what = std::string("write an IPv6 address in brackets: ") + scheme + "://[ADDRESS]:PORT";
        return false;
      }
    }
  }
  if (host.empty() || host.find('/') != std::string::npos) {
    what = std::string(scheme) + " target needs a host name: " + scheme + "://HOST:PORT";
    return false;
  }
  t.host = host;
  t.port = defaultPort;
  // A host was found, so rest is not empty and back() is valid. The second test catches a trailing
  // colon: "printer:" has an empty port, which Number turns into 0 and so an error, where
  // "printer" alone keeps defaultPort.
  if (!port.empty() || rest.back() == ':') {
    uint32_t n = Number(port, 65535);
    if (n == 0) {
      what = "port number '" + Printable(port) + "' is not 1 to 65535";
      return false;
    }
    t.port = static_cast<uint16_t>(n);
  }
  return true;
}

// "socket://HOST[:PORT]", a raw network printer (port 9100 by default).
bool ParseSocket(const std::string& rest, PortTarget& t, std::string& what) {
  t.kind = PortTargetKind::Socket;
  return ParseHostPort(rest, "socket", 9100, t, what);
}

// "cups:QUEUE" on the default server, or "cups://HOST[:PORT]/QUEUE".
bool ParseCups(const std::string& rest, PortTarget& t, std::string& what) {
  t.kind = PortTargetKind::Cups;
  std::string queue = rest;
  if (rest.rfind("//", 0) == 0) {
    // The search starts past the leading "//". For "//srv:8631/lab" it finds index 10, so
    // ParseHostPort gets "srv:8631" and the queue is "lab". With no slash the whole rest is the
    // address and the queue stays empty, which is refused below.
    size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) slash = rest.size();
    if (!ParseHostPort(rest.substr(2, slash - 2), "cups", kCupsPort, t, what)) return false;
    queue = slash < rest.size() ? rest.substr(slash + 1) : std::string();
  } else {
    // An empty host is the mark of the default server; DescribeTarget relies on it to write
    // "cups:QUEUE" rather than the long form.
    t.host.clear();
    t.port = 0;
  }
  if (queue.empty()) {
    what = "cups target needs a queue name: cups:QUEUE or cups://HOST[:PORT]/QUEUE";
    return false;
  }
  if (queue.find_first_of("/#") != std::string::npos || queue.size() > kMaxQueueName) {
    what = "'" + Printable(queue) +
           "' is not a CUPS queue name (at most 127 characters, no '/' or '#')";
    return false;
  }
  t.queue = queue;
  return true;
}

// A parallel-port target: a device path, socket://HOST[:PORT], file:PATH or a CUPS queue.
bool ParseLptTarget(const std::string& word, PortTarget& t, std::string& what) {
  if (word.rfind("socket://", 0) == 0) return ParseSocket(word.substr(9), t, what);
  if (word.rfind("cups:", 0) == 0) return ParseCups(word.substr(5), t, what);
  if (word.rfind("file:", 0) == 0) {
    t.kind = PortTargetKind::File;
    t.path = word.substr(5);
    if (t.path.empty()) {
      what = "file: target needs a path";
      return false;
    }
    // A file: path may also name a device node, so it passes the same check as a plain device
    // path. An empty answer means the path is accepted.
    what = RefusedTarget(t.path, "a printer");
    return what.empty();
  }
  if (word[0] == '/') {
    t.kind = PortTargetKind::Device;
    t.path = word;
    what = RefusedTarget(t.path, "a printer");
    return what.empty();
  }
  what = "unknown target '" + Printable(word) +
         "' (use a device path, socket://HOST:PORT, file:PATH or cups:QUEUE)";
  return false;
}

// One serial option: a speed, a format such as 8N1, or a flow control.
bool ParseSerialOption(const std::string& word, SerialSettings& s, unsigned& seen,
                       std::string& what) {
  // One bit per kind of option, collected in seen, so options may come in any order but each kind
  // only once: "9600 8N1 rtscts" takes seen through 1, 3 and 7, and a further "19200" meets bit 1
  // and is refused.
  enum { kSpeed = 1, kFormat = 2, kFlow = 4 };
  unsigned kind = 0;
  std::string up = Upper(word);
  // The limit lies far above the highest supported speed so that a number such as 250000 gets the
  // message listing the speeds, not the one for an unknown option.
  uint32_t n = Number(word, 4000000);
  if (n != 0) {
    if (std::find(std::begin(kSpeeds), std::end(kSpeeds), n) == std::end(kSpeeds)) {
      what = "speed " + Printable(word) +
             " is not one of 300 600 1200 2400 4800 9600 19200 38400 57600 "
             "115200 230400";
      return false;
    }
    s.speed = n;
    kind = kSpeed;
  } else if (up.size() == 3 && (up[0] == '7' || up[0] == '8') &&
             (up[1] == 'N' || up[1] == 'E' || up[1] == 'O') && (up[2] == '1' || up[2] == '2')) {
    s.dataBits = static_cast<uint8_t>(up[0] - '0');
    s.parity = up[1];
    s.stopBits = static_cast<uint8_t>(up[2] - '0');
    kind = kFormat;
  } else if (up == "NONE" || up == "RTSCTS" || up == "XONXOFF") {
    s.flow = up == "NONE" ? FlowControl::None
                          : (up == "RTSCTS" ? FlowControl::RtsCts : FlowControl::XonXoff);
    kind = kFlow;
  } else {
    what = "unknown serial option '" + Printable(word) +
           "' (a speed such as 9600, a format of 7 or 8 data bits, parity N, E or O and 1 or 2 "
           "stop bits such as 8N1, or flow none, rtscts or xonxoff)";
    return false;
  }
  // By now the repeated value has already overwritten the earlier one in s. That does no harm
  // because ParseEntry stores its target only after every option has been accepted.
  if (seen & kind) {
    what = "serial option '" + Printable(word) + "' repeats an option given before";
    return false;
  }
  seen |= kind;
  return true;
}

// Why a terminal of the given role can never stand for a port, or empty.
std::string RefusedTerminal(const std::string& path, TerminalRole terminal, const char* role) {
  switch (terminal) {
    case TerminalRole::OwnTerminal:
      return Printable(path) + " is this program's own terminal, not " + role;
    case TerminalRole::Console:
      return Printable(path) + " is the system console, not " + role;
    case TerminalRole::None:
      break;
  }
  return {};
}

// Why a serial device path can never be a COM port (our own terminal, the
// console), or empty when it can.
std::string NotASerialPort(const std::string& path) {
  return RefusedTarget(path, "a serial port");
}

// A serial-port target: a device path and its options.
bool ParseComTarget(const std::vector<std::string>& words, PortTarget& t, std::string& what) {
  // Tested before the general path check, which would also refuse the word but with a message that
  // does not explain why.
  if (words[0].rfind("cups:", 0) == 0) {
    what = "a CUPS queue can stand for LPT1-LPT3 only, not for a serial port";
    return false;
  }
  if (words[0][0] != '/') {
    what = "serial target '" + Printable(words[0]) + "' must be a device path such as /dev/ttyUSB0";
    return false;
  }
  what = NotASerialPort(words[0]);
  if (!what.empty()) return false;
  t.kind = PortTargetKind::Device;
  t.path = words[0];
  unsigned seen = 0;
  // Words after the path are options; a setting that is not named keeps the default it has in
  // t.serial.
  for (size_t i = 1; i < words.size(); ++i)
    if (!ParseSerialOption(words[i], t.serial, seen, what)) return false;
  return true;
}

// One "NAME = TARGET [options]" line into the table.
bool ParseEntry(const std::string& line, PortTable& table, std::map<std::string, int>& lineOf,
                int lineNo, std::string& what) {
  // The first '=' divides the line, so a target may hold more of them, as in "LPT1 =
  // file:/tmp/a=b".
  size_t eq = line.find('=');
  if (eq == std::string::npos) {
    what = "expected 'NAME = TARGET' (for example LPT1 = /dev/usb/lp0)";
    return false;
  }
  // With the name in upper case, "lpt1" and "LPT1" are the same key in lineOf and count as
  // duplicates.
  std::string name = Upper(StripLine(line.substr(0, eq)));
  bool lpt = name.rfind("LPT", 0) == 0, com = name.rfind("COM", 0) == 0;
  // This guarantees a single digit 1 to 9 in name[3], which the arithmetic below depends on. COM8
  // or LPT4 passes here and gets the more exact message of the next check.
  if ((!lpt && !com) || name.size() != 4 || name[3] < '1' || name[3] > '9') {
    what = "unknown port name '" + Printable(StripLine(line.substr(0, eq))) +
           "' (use LPT1-LPT3 or COM1-COM7)";
    return false;
  }
  if (name[3] - '0' > (lpt ? kMaxLpt : kMaxCom)) {
    what = name + " is not a port the programs can offer (they have LPT1-LPT3 and COM1-COM7)";
    return false;
  }
  if (auto it = lineOf.find(name); it != lineOf.end()) {
    what = name + " is already given on line " + std::to_string(it->second);
    return false;
  }
  std::vector<std::string> words = SplitWords(line.substr(eq + 1));
  if (words.empty()) {
    what = name + " has no target";
    return false;
  }
  // The target is built apart and copied into the table only once it has parsed whole, so a
  // refused line leaves no half-filled entry.
  PortTarget t;
  t.line = lineNo;
  if (lpt) {
    if (words.size() > 1) {
      what = name + " takes one target and no options ('" + Printable(words[1]) + "')";
      return false;
    }
    if (!ParseLptTarget(words[0], t, what)) return false;
    // Keys are the 1-based numbers of the port names; HostPorts::PrinterJob adds 1 to its 0-based
    // number to look them up.
    table.lpt[name[3] - '0'] = t;
  } else {
    if (!ParseComTarget(words, t, what)) return false;
    table.com[name[3] - '0'] = t;
  }
  lineOf[name] = lineNo;
  return true;
}

// Version order of names, so that ttyS2 comes before ttyS10.
std::vector<std::string> Matching(const char* pattern) {
  std::vector<std::string> names;
  glob_t g{};
  if (glob(pattern, GLOB_NOSORT, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      struct stat st;
      // stat follows links, so a link to a character device counts, while a dangling link or an
      // ordinary file under a matching name is passed over.
      if (stat(g.gl_pathv[i], &st) == 0 && S_ISCHR(st.st_mode)) names.push_back(g.gl_pathv[i]);
    }
  }
  globfree(&g);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strverscmp(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

// True when a /dev/ttyS* device has a UART behind it (its type is known).
bool HasUart(const std::string& dev) {
  std::string leaf = dev.substr(dev.rfind('/') + 1);
  // For /dev/ttyS0 this reads /sys/class/tty/ttyS0/type. When that yields a number the question is
  // settled without opening the device.
  std::string type = ReadSmallFile("/sys/class/tty/" + leaf + "/type");
  char* end = nullptr;
  long value = std::strtol(type.c_str(), &end, 10);
  if (end != type.c_str()) return value != PORT_UNKNOWN;
  // The fallback asks the driver itself. O_NONBLOCK keeps the open from waiting for a carrier
  // signal, and O_NOCTTY keeps the line from becoming the controlling terminal.
  int fd = open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct serial_struct info {};
  bool known = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  close(fd);
  return known;
}

}  // namespace

// A relative XDG_CONFIG_HOME is ignored in favour of HOME, and the password database is asked only
// when HOME is unset or empty. An empty result means there is no user table path: LoadPortTable
// skips it and the listing leaves it out of its hint.
std::string UserPortTablePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/quillarbridge/ports";
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) {
    struct passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home) return {};
  return std::string(home) + "/.config/quillarbridge/ports";
}

// Character devices are judged by device number, not by path, so a terminal is recognised under
// another name or through a link. Anything that is neither a block nor a character device is
// accepted with an empty answer.
std::string RefusedDevice(const std::string& path, const struct stat& st, const char* role) {
  if (S_ISBLK(st.st_mode)) return Printable(path) + " is a block device (a disk), not " + role;
  return S_ISCHR(st.st_mode) ? RefusedTerminal(path, RoleOfDevice(st.st_rdev), role)
                             : std::string();
}

std::string RefusedTarget(const std::string& path, const char* role) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return RefusedDevice(path, st, role);
  // A terminal named by a path that is not there now (/dev/tty without a
  // controlling terminal) is still known by its name.
  return RefusedTerminal(path, RoleOfTerminal(path), role);
}

// All or nothing: entries collect in a local table that replaces the caller's only after the last
// line, and the first bad line ends the parse with "FILE:LINE: reason" in error.
bool ParsePortTable(const std::string& text, const std::string& fileName, PortTable& table,
                    std::string& error) {
  PortTable parsed;
  parsed.source = fileName;
  std::map<std::string, int> lineOf;
  const std::string content = text.rfind(kUtf8Bom, 0) == 0 ? text.substr(3) : text;
  int lineNo = 0;
  // Without a final newline, end is the size of the content and at moves one past it, which ends
  // the loop. A final newline adds no extra empty line: "A\n" leaves at equal to the size, 2.
  for (size_t at = 0; at < content.size();) {
    size_t end = std::min(content.find('\n', at), content.size());
    std::string line = content.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    // The carriage return of a CRLF line end has to go before the control-character check sees the
    // line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string what;
    if (int c = FirstControlByte(line); c >= 0) {
      what = "the line holds the control character " +
             Printable(std::string(1, static_cast<char>(c))) + "; a port table is plain text";
    } else if (std::string body = StripLine(line); !body.empty()) {
      // The result can be ignored because each failing path of ParseEntry fills what, which is
      // tested next.
      ParseEntry(body, parsed, lineOf, lineNo, what);
    }
    if (!what.empty()) {
      error = Printable(fileName, 200) + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    }
  }
  table = std::move(parsed);
  return true;
}

// On failure the caller's table is left as it was and error names the file and the reason.
bool LoadPortTableFrom(const std::string& path, PortTable& table, std::string& error) {
  const std::string shown = Printable(path, 200);
  // Non-blocking, so that a FIFO or a device named as the table cannot hang the start.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = shown + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // The check is made on the open descriptor, so it concerns the very file that is read below.
  // With st zeroed, a failed fstat reports "not a regular file" rather than a directory.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    bool dir = S_ISDIR(st.st_mode);
    close(fd);
    error = shown + (dir ? ": is a directory" : ": not a regular file");
    return false;
  }
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which could change errno.
      error = shown + ": read error: " + std::strerror(errno);
      close(fd);
      return false;
    }
    text.append(chunk, static_cast<size_t>(n));
    // Checked per chunk, so an endless or huge file is given up after at most one chunk beyond the
    // limit; exactly 64 KiB is still accepted.
    if (text.size() > kMaxTableSize) {
      error = shown + ": is larger than 64 KiB; a port table is a few lines";
      close(fd);
      return false;
    }
  }
  close(fd);
  return ParsePortTable(text, path, table, error);
}

// The user's table comes first, then the system's, and the first that exists is used alone: the
// two are not merged, and an error in the user's table does not fall back to the system's.
bool LoadPortTable(PortTable& table, std::string& error) {
  for (const std::string& path : {UserPortTablePath(), std::string(kSystemPortTable)}) {
    if (path.empty()) continue;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      // Only a path that does not exist moves the search on. Other failures, such as a directory
      // that may not be searched, are reported, so that a table the user has is not silently
      // passed over.
      if (errno == ENOENT || errno == ENOTDIR) continue;
      error = Printable(path, 200) + ": cannot be read: " + std::strerror(errno);
      return false;
    }
    return LoadPortTableFrom(path, table, error);
  }
  table = DiscoverPorts();
  return true;
}

// Devices are numbered without gaps in the order found, and the count runs on across patterns:
// with two devices under /dev/usb, the first /dev/lp* becomes LPT3 and further ones are left out.
PortTable DiscoverPorts() {
  PortTable table;
  table.source = "discovered";
  int n = 0;
  for (const char* pattern : {"/dev/usb/lp*", "/dev/lp*"})
    for (const std::string& dev : Matching(pattern))
      if (n < kMaxLpt) table.lpt[++n] = DeviceAt(dev);
  n = 0;
  for (const char* pattern : {"/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*"}) {
    // Linux can create ttyS nodes with no hardware behind them, so these alone need the UART test.
    // A node that fails a test takes no number, and the next good one gets it.
    bool uartOnly = std::strcmp(pattern, "/dev/ttyS*") == 0;
    for (const std::string& dev : Matching(pattern))
      if (n < kMaxCom && (!uartOnly || HasUart(dev)) && NotASerialPort(dev).empty())
        table.com[++n] = DeviceAt(dev);
  }
  return table;
}

// The fields hold the highest port number in use, not how many are configured, so a port above a
// gap is still covered: LPT2 and COM3 alone give (2 << 14) | (3 << 9), which is 0x8600. In the PC
// equipment word the printer count has bits 14-15 and the serial count bits 9-11, so they fit at
// most 3 and 7; a larger number would spill into other bits.
uint16_t EquipmentWordOf(const PortTable& table) {
  int lpt = table.lpt.empty() ? 0 : std::min(table.lpt.rbegin()->first, kMaxLpt);
  int com = table.com.empty() ? 0 : std::min(table.com.rbegin()->first, kMaxCom);
  return static_cast<uint16_t>((lpt << 14) | (com << 9));
}

}  // namespace qb
