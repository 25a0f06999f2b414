// What the port tests share: short time limits, a port table from text, and
// a standard descriptor put on another terminal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/ports/port_sink.h"
#include "platform/host/ports/port_table.h"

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
