// The output primitives on the fake ports: which status opens a parallel
// port, the resident program around open targets, the return to LPT1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/output_target.h"
#include "tests/output/output_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using qbtest::Rig;
using Resident = FakePorts::Resident;

// 0x80 has bit 7 alone and opens the port; 0x7F has every other bit and does not. An opened
// parallel port returns 1, a refused one 0.
TEST(OpenOutput, OnlyBit7OfTheParallelStatusDecides) {
  struct Case {
    uint8_t status;
    uint16_t result;
  } cases[] = {{0x80, 1}, {0x90, 1}, {0xFF, 1}, {0x00, 0}, {0x7F, 0}, {0x10, 0}};
  for (const Case& c : cases) {
    Rig r;
    // The resident program is on in every case, so a busy port that touched it would show
    // multiplex calls after the status call.
    r.ports.SetResident(Resident::On);
    r.ports.Printer(0).status = c.status;
    EXPECT_EQ(OpenOutput(r.output, r.ports), c.result) << int(c.status);
    if (c.result == 0) {
      // A busy port leaves the resident program alone.
      EXPECT_EQ(r.ports.CallNames(), std::vector<std::string>{"status LPT1"});
      EXPECT_EQ(r.output.FilterSuspended, 0);
    } else {
      (void)CloseOutput(r.output, r.ports);  // nothing was written
    }
  }
}

// FilterSuspended is 0xFF while the program is switched off for this target, against 0 where
// nothing was switched. The switch back on comes after the port is closed, so the program stays
// off for the whole write.
TEST(OpenOutput, ResidentProgramIsOffExactlyWhileTheTargetIsOpen) {
  Rig r;
  r.ports.SetResident(Resident::On);
  OutputTarget& out = r.output;
  out.InterfaceKind = InterfaceCom;
  std::strcpy(out.InterfaceName, "COM1");
  // The handle has to be stored in the target, since WriteOutput and CloseOutput get it from there
  // and not as an argument.
  out.PortHandle = OpenOutput(out, r.ports);
  ASSERT_NE(out.PortHandle, 0);
  EXPECT_EQ(out.FilterSuspended, 0xFF);
  uint8_t b = 'x';
  WriteOutput(out, r.ports, &b, 1);
  EXPECT_TRUE(CloseOutput(out, r.ports));
  EXPECT_EQ(r.ports.CallNames(), (std::vector<std::string>{"open COM1", "mux 4FB1", "mux 4FB2 BL=0",
                                                           "write 5", "close 5", "mux 4FB2 BL=1"}));
  EXPECT_FALSE(r.ports.ResidentOnWhileOpen());
  EXPECT_EQ(r.ports.ResidentState(), Resident::On);
}

// Opening still sends the query 4FB1, but no 4FB2 follows, neither now nor on closing. A program
// that was off before therefore stays off. A parallel target ends with "finish" where a serial one
// has "close".
TEST(OpenOutput, ResidentProgramAlreadyOffOrAbsentIsNotSwitched) {
  for (Resident state : {Resident::Off, Resident::Absent}) {
    Rig r;
    r.ports.SetResident(state);
    EXPECT_EQ(OpenOutput(r.output, r.ports), 1);
    EXPECT_EQ(r.output.FilterSuspended, 0);
    EXPECT_TRUE(CloseOutput(r.output, r.ports));
    EXPECT_EQ(r.ports.CallNames(),
              (std::vector<std::string>{"status LPT1", "mux 4FB1", "finish LPT1"}));
    EXPECT_EQ(r.ports.ResidentState(), state);
  }
}

// Name and path are filled in for every kind, so that one setup serves all three. The target is
// really opened first, which makes the zero count the only reason for writing nothing.
TEST(WriteOutput, CountZeroWritesNothingOnAnyKind) {
  for (uint8_t kind : {InterfaceLpt, InterfaceCom, InterfaceDataFile}) {
    Rig r;
    OutputTarget& out = r.output;
    out.InterfaceKind = kind;
    std::strcpy(out.InterfaceName, "COM1");
    std::strcpy(out.DataFilePath, "ABC._PR");
    out.PortHandle = OpenOutput(out, r.ports);
    ASSERT_NE(out.PortHandle, 0);
    uint8_t b = 'x';
    WriteOutput(out, r.ports, &b, 0);
    EXPECT_TRUE(CloseOutput(out, r.ports));
    // rfind with position 0 matches only at the start, so a call passes unless its name begins
    // with "print" or "write"; status, open and closing calls are allowed.
    for (const std::string& call : r.ports.CallNames())
      EXPECT_TRUE(call.rfind("print", 0) != 0 && call.rfind("write", 0) != 0) << call;
  }
}

// Both indexes start away from 0, so the reset of LptIndex and the untouched ComIndex can be told
// apart.
TEST(SelectLpt1, ResetsKindIndexAndNameButKeepsComIndex) {
  Rig r;
  OutputTarget& out = r.output;
  out.InterfaceKind = InterfaceCom;
  out.LptIndex = 2;
  out.ComIndex = 3;
  std::strcpy(out.InterfaceName, "COM4");
  SelectLpt1(out);
  EXPECT_EQ(out.InterfaceKind, InterfaceLpt);
  EXPECT_EQ(out.LptIndex, 0);
  EXPECT_EQ(out.ComIndex, 3);
  EXPECT_STREQ(out.InterfaceName, "LPT1");
}

}  // namespace
}  // namespace qbtest
