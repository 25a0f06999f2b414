// The scripted console alone: bytes fed to its stream and the screen they
// leave, for the tests of the platform layer's console stand-in.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_console.h"

namespace qbtest {

class ConsoleTest : public ::testing::Test {
 protected:
  // Writes raw bytes to the console stream.
  void Feed(const std::string& bytes) {
    con.WriteStdout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  const qb::TextScreen& Screen() const { return con.Screen(); }

  qb::FakeConsole con;
};

}  // namespace qbtest
