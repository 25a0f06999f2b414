// The F4 interface cycle of both programs over parallel ports, probed serial
// ports and the data file, with the header showing the new target.
#include "output/interface_cycle.h"

#include <gtest/gtest.h>

#include "app/shared_keys.h"
#include "tests/output/output_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using qbtest::Rig;
using Resident = FakePorts::Resident;

const std::string kFile = "\xCE\xC4\xBC\xFE";  // "文件"

// Names shown after each of `presses` F4 presses, starting from LPT1.
std::vector<std::string> Cycle(Rig& r, int presses) {
  std::vector<std::string> names;
  for (int i = 0; i < presses; ++i) {
    ChangeInterface(r.p);
    names.push_back(r.p.output.InterfaceName);
  }
  return names;
}

struct CycleCase {
  const char* name;
  ProgramKind kind;
  uint8_t lpts, coms;
  std::vector<std::string> notReady;  // serial ports that open but are not ready
  std::vector<std::string> absent;    // serial ports that do not open
  std::vector<std::string> want;
};

TEST(NextInterface, FollowsTheCycleOfEachProgram) {
  const ProgramKind B = ProgramKind::Bootdesk, L = ProgramKind::Livedsk;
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
    Rig r(c.kind);
    r.p.term.PrinterPortCount = c.lpts;
    r.p.term.SerialPortCount = c.coms;
    for (const std::string& n : c.notReady) r.ports.Target(n).ready = false;
    for (const std::string& n : c.absent) r.ports.Target(n).opens = false;
    EXPECT_EQ(Cycle(r, static_cast<int>(c.want.size())), c.want) << c.name;
    EXPECT_EQ(r.ports.OpenTargets(), 0) << c.name;
  }
}

TEST(NextInterface, FromCom2ProbesCom3AndMovesOn) {
  for (ProgramKind kind : {ProgramKind::Bootdesk, ProgramKind::Livedsk}) {
    Rig r(kind);
    r.p.term.PrinterPortCount = 1;
    r.p.term.SerialPortCount = 3;
    r.p.output.InterfaceKind = InterfaceCom;
    r.p.output.ComIndex = 1;
    std::strcpy(r.p.output.InterfaceName, "COM2");
    r.ports.Target("COM3").ready = false;
    ChangeInterface(r.p);
    EXPECT_EQ(r.ports.CallNames(),
              (std::vector<std::string>{"open COM3", "mux 4FB1", "ready 5", "close 5"}));
    EXPECT_EQ(std::string(r.p.output.InterfaceName),
              kind == ProgramKind::Bootdesk ? "LPT1" : kFile);
  }
}

TEST(FindReadyComPort, PortThatDoesNotOpenIsPassedOverAndNothingIsClosed) {
  Rig r;
  r.p.term.SerialPortCount = 2;
  r.ports.Target("COM1").opens = false;
  r.p.output.ComIndex = 0;
  ChangeInterface(r.p);
  EXPECT_STREQ(r.p.output.InterfaceName, "COM2");
  EXPECT_EQ(r.p.output.ComIndex, 1);
  EXPECT_EQ(r.ports.CallNames(),
            (std::vector<std::string>{"open COM1", "open COM2", "mux 4FB1", "ready 5", "close 5"}));
}

TEST(FindReadyComPort, ResidentProgramIsSwitchedOffAroundEveryProbe) {
  Rig r;
  r.p.term.PrinterPortCount = 1;
  r.p.term.SerialPortCount = 2;
  r.ports.SetResident(Resident::On);
  r.ports.Target("COM1").ready = false;
  ChangeInterface(r.p);
  EXPECT_STREQ(r.p.output.InterfaceName, "COM2");
  EXPECT_EQ(r.ports.CallNames(),
            (std::vector<std::string>{"open COM1", "mux 4FB1", "mux 4FB2 BL=0", "ready 5",
                                      "close 5", "mux 4FB2 BL=1", "open COM2", "mux 4FB1",
                                      "mux 4FB2 BL=0", "ready 6", "close 6", "mux 4FB2 BL=1"}));
  EXPECT_FALSE(r.ports.ResidentOnWhileOpen());
  EXPECT_EQ(r.ports.ResidentState(), Resident::On);
}

TEST(NextInterface, HeaderShowsTheNewNameAndNothingElseIsDrawn) {
  Rig r(ProgramKind::Livedsk);
  r.p.term.PrinterPortCount = 2;
  ChangeInterface(r.p);
  EXPECT_EQ(r.console.Screen().RowBytes(2).substr(73, 4), "LPT2");
  ChangeInterface(r.p);
  EXPECT_EQ(r.console.Screen().RowBytes(2).substr(73, 4), kFile);
  for (int row = 4; row <= 24; ++row)
    EXPECT_EQ(r.console.Screen().RowBytes(row), std::string(80, ' ')) << row;
}

}  // namespace
}  // namespace qbtest
