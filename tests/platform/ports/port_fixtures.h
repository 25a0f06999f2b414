// What the port tests share: short time limits and a port table from text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/host/port_sink.h"
#include "platform/host/port_table.h"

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

}  // namespace qbtest
