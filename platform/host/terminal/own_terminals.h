// The program's own terminal and the system console, which must never be
// driven as a printer or serial port.
#pragma once

#include <sys/types.h>

#include <string>

namespace qb {

// What a device path is to this program: nothing special, its own terminal,
// or the system console.
enum class TerminalRole { None, OwnTerminal, Console };

// The role of path: /dev/tty, the controlling terminal and the terminals of
// standard input, output and error are our own; /dev/console, the virtual
// consoles and the devices the kernel lists in /sys/class/tty/console/active
// are the console. Compared by name and, where the path exists, by device
// number (so links to them, /dev/stdout and /proc/self/fd/N are caught too).
TerminalRole RoleOfTerminal(const std::string& path);
// The role of the character device with the given device number.
TerminalRole RoleOfDevice(dev_t rdev);

}  // namespace qb
