// The F4 interface cycle over parallel ports, probed serial ports and, where
// it is offered (as LIVEDSK offers it), the data file.
#include "output/interface_cycle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/output/output_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using qbtest::Rig;
using Resident = FakePorts::Resident;

const std::string kFile = "\xCE\xC4\xBC\xFE";  // "文件"

// The target's names after each of `presses` steps of the cycle, starting from LPT1.
std::vector<std::string> Cycle(Rig& r, const InterfaceCycle& cycle, int presses) {
  // The names are collected after each step, so the starting LPT1 is not in the list. One Rig
  // serves all steps, because each continues from the target the last one left.
  std::vector<std::string> names;
  for (int i = 0; i < presses; ++i) {
    NextInterface(r.output, r.ports, cycle);
    names.push_back(r.output.InterfaceName);
  }
  return names;
}

// The length of want also sets how many steps are made, so a longer list tests further round the
// cycle.
struct CycleCase {
  const char* name;
  bool dataFile;  // the cycle offers the data file (L), or not (B)
  uint8_t lpts, coms;
  std::vector<std::string> notReady;  // serial ports that open but are not ready
  std::vector<std::string> absent;    // serial ports that do not open
  std::vector<std::string> want;
};

TEST(NextInterface, FollowsTheCycleOfEachProgram) {
  const bool B = false, L = true;
  // In the "COM3 not ready (L)" row the third step probes COM3, fails, and lands on the data file
  // within the same step; the fourth returns to LPT1. With no printer reported the cycle still
  // comes back to LPT1, and with no serial port ready and no data file it stays there.
  const CycleCase cases[] = {
      {"two printers, no serial (B)", B, 2, 0, {}, {}, {"LPT2", "LPT1", "LPT2"}},
      {"two printers, no serial (L)", L, 2, 0, {}, {}, {"LPT2", kFile, "LPT1"}},
      {"no printer reported (B)", B, 0, 1, {}, {}, {"COM1", "LPT1", "COM1"}},
      {"no printer reported (L)", L, 0, 1, {}, {}, {"COM1", kFile, "LPT1"}},
      {"no serial ready (B)", B, 1, 2, {"COM1", "COM2"}, {}, {"LPT1", "LPT1"}},
      {"no serial ready (L)", L, 1, 2, {"COM1", "COM2"}, {}, {kFile, "LPT1"}},
      {"COM3 not ready (B)", B, 1, 3, {"COM3"}, {}, {"COM1", "COM2", "LPT1"}},
      {"COM3 not ready (L)", L, 1, 3, {"COM3"}, {}, {"COM1", "COM2", kFile, "LPT1"}},
      {"COM1 absent, COM2 not ready (B)", B, 1, 3, {"COM2"}, {"COM1"}, {"COM3", "LPT1"}},
  };
  for (const CycleCase& c : cases) {
    Rig r;
    InterfaceCycle cycle{c.lpts, c.coms, c.dataFile};
    // Ports count as opening and ready unless a case says otherwise, so only the exceptions are
    // set.
    for (const std::string& n : c.notReady) r.ports.Target(n).ready = false;
    for (const std::string& n : c.absent) r.ports.Target(n).opens = false;
    EXPECT_EQ(Cycle(r, cycle, static_cast<int>(c.want.size())), c.want) << c.name;
    // A probe must close what it opened, whether or not the port was ready.
    EXPECT_EQ(r.ports.OpenTargets(), 0) << c.name;
  }
}

// Kind, index and name are set by hand to agree on COM2, where ComIndex is 0-based. The call list
// shows that a step probes only the ports after the current one, and that COM3 is closed although
// it was not ready. Being the last of three ports, it leaves the data file or LPT1 as the next
// stop.
TEST(NextInterface, FromCom2ProbesCom3AndMovesOn) {
  for (bool dataFile : {false, true}) {
    Rig r;
    r.output.InterfaceKind = InterfaceCom;
    r.output.ComIndex = 1;
    std::strcpy(r.output.InterfaceName, "COM2");
    r.ports.Target("COM3").ready = false;
    NextInterface(r.output, r.ports, {1, 3, dataFile});
    EXPECT_EQ(r.ports.CallNames(),
              (std::vector<std::string>{"open COM3", "mux 4FB1", "ready 5", "close 5"}));
    EXPECT_EQ(std::string(r.output.InterfaceName), dataFile ? kFile : "LPT1");
  }
}

// COM1 gives no handle, so neither the multiplex query nor a close follows its open. The search
// goes on within the same step, and ComIndex ends at 1 for COM2.
TEST(FindReadyComPort, PortThatDoesNotOpenIsPassedOverAndNothingIsClosed) {
  Rig r;
  r.ports.Target("COM1").opens = false;
  r.output.ComIndex = 0;
  NextInterface(r.output, r.ports, {0, 2, false});
  EXPECT_STREQ(r.output.InterfaceName, "COM2");
  EXPECT_EQ(r.output.ComIndex, 1);
  EXPECT_EQ(r.ports.CallNames(),
            (std::vector<std::string>{"open COM1", "open COM2", "mux 4FB1", "ready 5", "close 5"}));
}

// Each probe makes the same six calls: open, query, switch off, ready, close, switch on. COM1 is
// not ready, which shows that the resident program is restored after a failed probe too, before
// COM2 is opened. The handles 5 and 6 tell the two probes apart.
TEST(FindReadyComPort, ResidentProgramIsSwitchedOffAroundEveryProbe) {
  Rig r;
  r.ports.SetResident(Resident::On);
  r.ports.Target("COM1").ready = false;
  NextInterface(r.output, r.ports, {1, 2, false});
  EXPECT_STREQ(r.output.InterfaceName, "COM2");
  EXPECT_EQ(r.ports.CallNames(),
            (std::vector<std::string>{"open COM1", "mux 4FB1", "mux 4FB2 BL=0", "ready 5",
                                      "close 5", "mux 4FB2 BL=1", "open COM2", "mux 4FB1",
                                      "mux 4FB2 BL=0", "ready 6", "close 6", "mux 4FB2 BL=1"}));
  // The call list fixes the order; these two checks ask the fake ports for the state itself,
  // during the probes and at the end.
  EXPECT_FALSE(r.ports.ResidentOnWhileOpen());
  EXPECT_EQ(r.ports.ResidentState(), Resident::On);
}

}  // namespace
}  // namespace qbtest
