// Recognising the program's own terminal and the system console.
#include "platform/host/terminal/own_terminals.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/host/files/small_files.h"

namespace qb {

namespace {

// The major number of the virtual consoles (/dev/tty0../dev/tty63) and, above
// them, of the built-in serial ports.
constexpr unsigned kVirtualConsoleMajor = 4;
constexpr unsigned kVirtualConsoles = 64;

// The device paths of our own terminal: /dev/tty and the ttys of fds 0-2.
std::vector<std::string> OwnTerminalPaths() {
  std::vector<std::string> paths{"/dev/tty"};
  for (int fd = 0; fd <= 2; ++fd) {
    char name[256];
    if (isatty(fd) && ttyname_r(fd, name, sizeof name) == 0) paths.emplace_back(name);
  }
  return paths;
}

// The device paths of the system console: /dev/console and the active consoles.
std::vector<std::string> ConsolePaths() {
  std::vector<std::string> paths{"/dev/console"};
  for (const std::string& name : SplitWords(ReadSmallFile("/sys/class/tty/console/active")))
    paths.push_back("/dev/" + name);
  return paths;
}

// The device number of our controlling terminal (field 7 of /proc/self/stat), or 0.
dev_t ControllingTerminal() {
  std::string stat = ReadSmallFile("/proc/self/stat");
  size_t close = stat.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields = SplitWords(stat.substr(close + 1));
  // After the name: state, ppid, pgrp, session, tty_nr.
  return fields.size() > 4 ? static_cast<dev_t>(std::strtoul(fields[4].c_str(), nullptr, 10)) : 0;
}

// True when rdev is the device number of one of the character devices at paths.
bool AnyDevice(dev_t rdev, const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    struct stat st;
    if (stat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) return true;
  }
  return false;
}

// True when path is one of the names.
bool AnyName(const std::string& path, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (path == n) return true;
  return false;
}

}  // namespace

TerminalRole RoleOfDevice(dev_t rdev) {
  dev_t own = ControllingTerminal();
  if ((own != 0 && rdev == own) || AnyDevice(rdev, OwnTerminalPaths()))
    return TerminalRole::OwnTerminal;
  if (major(rdev) == kVirtualConsoleMajor && minor(rdev) < kVirtualConsoles)
    return TerminalRole::Console;
  if (AnyDevice(rdev, ConsolePaths())) return TerminalRole::Console;
  return TerminalRole::None;
}

TerminalRole RoleOfTerminal(const std::string& path) {
  if (AnyName(path, OwnTerminalPaths())) return TerminalRole::OwnTerminal;
  if (AnyName(path, ConsolePaths())) return TerminalRole::Console;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) return RoleOfDevice(st.st_rdev);
  return TerminalRole::None;
}

}  // namespace qb
