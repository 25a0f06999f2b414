// What the port tests share: short time limits, a port table from text, a
// standard descriptor put on another terminal, and a send made of the port
// services' own calls.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/host/ports/port_sink.h"
#include "platform/host/ports/port_table.h"
#include "platform/platform.h"

namespace qbtest {
using namespace qb;

// Limits short enough for tests: half a second to connect, 0.4 s of stall.
inline constexpr PortLimits kQuick{500, 400};

// A port table parsed from text, as if read from the file named origin.
inline PortTable TableOf(const std::string& text, const char* origin = "ports") {
  PortTable t;
  std::string error;
  EXPECT_TRUE(ParsePortTable(text, origin, t, error)) << error;
  return t;
}

// One target of a send, driven through the port services as a sender drives
// them: opened by its kind (a parallel port opens when its status is not
// busy), written until a write fails, then delivered and closed.
struct PortTarget {
  enum Kind { Lpt, Com, DataFile } kind = Lpt;
  uint8_t lpt = 0;            // the parallel port, 0 for LPT1
  std::string name = "COM1";  // the serial port
  std::string path;           // the data file, a DOS path
  uint16_t handle = 0;        // the open serial port or data file
  bool failed = false;        // a write failed: the rest is dropped

  // Opens the target; false when it does not open.
  bool Open(PortServices& ports) {
    failed = false;
    if (kind == Lpt) return (ports.PrinterStatus(lpt) & 0x80) != 0;
    handle = kind == Com ? ports.OpenDevice(name.c_str()) : ports.CreateFile(path.c_str());
    return handle != 0;
  }
  // True when the open target answers ready (a parallel port always does).
  bool Ready(PortServices& ports) { return kind == Lpt || ports.OutputStatus(handle) != 0; }
  // Writes the bytes unless a write failed before.
  void Write(PortServices& ports, const uint8_t* bytes, size_t count) {
    if (count == 0 || failed) return;
    if (kind == Lpt)
      failed = (ports.PrinterPrintBytes(lpt, bytes, count) & kPrinterFailed) != 0;
    else
      failed = ports.Write(handle, bytes, count) != static_cast<long>(count);
  }
  // Delivers and closes the target; true when every byte arrived.
  bool Close(PortServices& ports) {
    bool closed = kind == Lpt ? ports.PrinterFinish(lpt) : ports.Close(handle);
    return closed && !failed;
  }
};

// Sends the bytes to the target in pieces of 200; true when they all arrived.
inline bool Send(PortTarget& out, PortServices& ports, const std::string& bytes) {
  if (!out.Open(ports)) return false;
  if (!out.Ready(ports)) {
    (void)out.Close(ports);  // nothing was written: the send fails either way
    return false;
  }
  for (size_t i = 0; i < bytes.size(); i += 200)
    out.Write(ports, reinterpret_cast<const uint8_t*>(bytes.data() + i),
              std::min<size_t>(200, bytes.size() - i));
  return out.Close(ports);
}

// Makes a standard descriptor (0, 1 or 2) the given terminal for the life of the object.
class FdAs {
 public:
  FdAs(const std::string& path, int which) : which_(which), saved_(dup(which)) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    dup2(fd, which);
    close(fd);
  }
  ~FdAs() {
    dup2(saved_, which_);
    close(saved_);
  }
  FdAs(const FdAs&) = delete;
  FdAs& operator=(const FdAs&) = delete;

 private:
  int which_;
  int saved_;
};

}  // namespace qbtest
