// A program on the scripted console, with file and port services that are
// never used by the terminal layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/program.h"
#include "platform/fake/fake_console.h"
#include "tests/support/null_services.h"
#include "tests/support/rules_of.h"

namespace qb::test {

class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest()
      : platform{con, files, ports}, p(platform, qbtest::RulesOf(qb::ProgramKind::Livedsk)) {}

  // Writes raw bytes to the console stream.
  void Feed(const std::string& bytes) {
    con.WriteStdout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  const TextScreen& Screen() const { return con.Screen(); }

  FakeConsole con;
  NoFiles files;
  NoPorts ports;
  Platform platform;
  Program p;
};

}  // namespace qb::test
