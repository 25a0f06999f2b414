// Recognising the program's own terminal and the system console.
#include "platform/host/own_terminals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/host/small_files.h"

namespace qb {

namespace {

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

// True when a and b name the same device: equal paths, or the same character device.
bool SameDevice(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && S_ISCHR(sa.st_mode) &&
         S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// True when path is the same device as one of the candidates.
bool AnyOf(const std::string& path, const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates)
    if (SameDevice(path, c)) return true;
  return false;
}

}  // namespace

TerminalRole RoleOfTerminal(const std::string& path) {
  if (AnyOf(path, OwnTerminalPaths())) return TerminalRole::OwnTerminal;
  if (AnyOf(path, ConsolePaths())) return TerminalRole::Console;
  return TerminalRole::None;
}

}  // namespace qb
