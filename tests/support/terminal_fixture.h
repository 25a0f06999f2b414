// A program on the scripted console, with file and port services that are
// never used by the terminal layer.
#pragma once

#include <gtest/gtest.h>

#include "console/program.h"
#include "tests/support/console_fixture.h"
#include "tests/support/null_services.h"
#include "tests/support/test_rules.h"

namespace qbtest {

class TerminalTest : public ConsoleTest {
 protected:
  TerminalTest() : platform{con, files, ports}, p(platform, TestRules(qb::ProgramKind::Livedsk)) {}

  NoFiles files;
  NoPorts ports;
  qb::Platform platform;
  qb::Program p;
};

}  // namespace qbtest
