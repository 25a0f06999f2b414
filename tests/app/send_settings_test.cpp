// SendSettings on the fake ports: the whole stream reaches each kind of
// target, and every way a send can fail to arrive gives message 6 and result 1.
#include "app/send_settings.h"

#include <gtest/gtest.h>

#include "output/output_target.h"
#include "tests/app/send_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using Rig = qbtest::SendRig;
using qbtest::TwoItemJobModel;
using Resident = FakePorts::Resident;

TEST(SendSettings, DeliversTheWholeStreamToEachKind) {
  // A new rig for each kind keeps the bytes of one send out of the next. Both names are filled in
  // each time, so InterfaceKind alone decides where the stream goes.
  for (uint8_t kind : {InterfaceLpt, InterfaceCom, InterfaceDataFile}) {
    Rig r(ProgramKind::Livedsk);
    r.Load(TwoItemJobModel());
    r.p.output.InterfaceKind = kind;
    std::strcpy(r.p.output.InterfaceName, "COM1");
    std::strcpy(r.p.output.DataFilePath, "OUT\\ABC._PR");
    EXPECT_EQ(SendSettings(r.p), SendOutcome::Sent);
    std::string got = kind == InterfaceLpt   ? r.ports.BytesOf(0)
                      : kind == InterfaceCom ? r.ports.BytesOf("COM1")
                                             : r.ports.BytesOf("OUT\\ABC._PR");
    // P and E are the model's prologue and epilogue; between them the two items of group G share a
    // single "@QMX" line.
    EXPECT_EQ(got, std::string("\x1B\x01", 2) + "P@QMX G K1 = V1 K2 = V2 \nE");
    EXPECT_FALSE(r.ShowedMessage6());
    EXPECT_EQ(r.ports.OpenTargets(), 0);
    // A data file that was sent whole must stay; the failure cases below expect it to be removed.
    EXPECT_TRUE(r.ports.Removed().empty());
  }
}

// The only item has an empty command, so no bytes are expected, and that must not count as a
// failure. No key is queued, as no message should wait for one.
TEST(SendSettings, EmptyEscapeStreamIsASuccessfulSend) {
  Rig r;
  qbtest::ImageModel s = qbtest::OutputModel();
  s.mode = "CODEX";
  s.items = {{.keyword = "K", .values = {qbtest::Cmd("")}}};
  r.Load(s);
  EXPECT_EQ(SendSettings(r.p), SendOutcome::Sent);
  EXPECT_EQ(r.ports.BytesOf(0), "");
}

TEST(SendSettings, TargetThatDoesNotOpenShowsMessage6) {
  Rig r;
  r.Load(TwoItemJobModel());
  r.ports.Printer(0).status = 0x10;
  // The key lets message 6 be dismissed; KeysLeft() at 0 below proves that it was read.
  r.console.PushKey(0x1C0D);
  EXPECT_EQ(SendSettings(r.p), SendOutcome::NotSent);
  EXPECT_TRUE(r.ShowedMessage6());
  EXPECT_EQ(r.console.KeysLeft(), 0u);
  EXPECT_EQ(r.ports.BytesOf(0), "");
}

TEST(SendSettings, PortThatOpensButIsNotReadyIsClosedBeforeMessage6) {
  for (uint8_t kind : {InterfaceCom, InterfaceDataFile}) {
    Rig r;
    r.Load(TwoItemJobModel());
    r.ports.SetResident(Resident::On);
    r.p.output.InterfaceKind = kind;
    std::strcpy(r.p.output.InterfaceName, "COM2");
    std::strcpy(r.p.output.DataFilePath, "ABC._PR");
    // Opening succeeds here and only the ready check fails, so SendSettings has a target to close
    // again.
    r.ports.Target(kind == InterfaceCom ? "COM2" : "ABC._PR").ready = false;
    r.console.PushKey(0x1C0D);
    EXPECT_EQ(SendSettings(r.p), SendOutcome::NotSent);
    EXPECT_TRUE(r.ShowedMessage6());
    // One entry means one key was read, and its value 0 means no target was open at that moment.
    ASSERT_EQ(r.console.openAtKey, std::vector<int>{0});  // closed when the key was awaited
    EXPECT_EQ(r.ports.BytesOf(kind == InterfaceCom ? "COM2" : "ABC._PR"), "");
    // Together these two checks require the resident to be off while a target is open and to be on
    // again afterwards.
    EXPECT_EQ(r.ports.ResidentState(), Resident::On);
    EXPECT_FALSE(r.ports.ResidentOnWhileOpen());
  }
}

// Each case breaks one stage: the write itself, a write cut short, or the finish or close after
// all bytes were taken. The limits of 5, 4 and 3 bytes are all below the length of the two-item
// stream.
TEST(SendSettings, SendThatDoesNotArriveWholeShowsMessage6AndResult1) {
  struct Case {
    const char* name;
    uint8_t kind;
    void (*script)(FakePorts&);
  } cases[] = {
      {"printer I/O error", InterfaceLpt, [](FakePorts& f) { f.Printer(0).printStatus = 0x88; }},
      {"printer time-out", InterfaceLpt, [](FakePorts& f) { f.Printer(0).acceptLimit = 5; }},
      {"printer job lost at the end", InterfaceLpt,
       [](FakePorts& f) { f.Printer(0).finishFails = true; }},
      {"serial write error", InterfaceCom,
       [](FakePorts& f) { f.Target("COM1").writeError = true; }},
      {"serial short write", InterfaceCom, [](FakePorts& f) { f.Target("COM1").acceptLimit = 4; }},
      {"serial stalled at close", InterfaceCom,
       [](FakePorts& f) { f.Target("COM1").closeFails = true; }},
      {"data file full", InterfaceDataFile,
       [](FakePorts& f) { f.Target("ABC._PR").acceptLimit = 3; }},
  };
  for (const Case& c : cases) {
    // The rig is rebuilt for each case, so a scripted fault cannot carry over to the next.
    Rig r;
    r.Load(TwoItemJobModel());
    r.ports.SetResident(Resident::On);
    r.p.output.InterfaceKind = c.kind;
    std::strcpy(r.p.output.InterfaceName, "COM1");
    std::strcpy(r.p.output.DataFilePath, "ABC._PR");
    c.script(r.ports);
    // This is a different key from the 0x1C0D used above; message 6 accepts either.
    r.console.PushKey(0x011B);
    EXPECT_EQ(SendSettings(r.p), SendOutcome::NotSent) << c.name;
    EXPECT_TRUE(r.ShowedMessage6()) << c.name;
    EXPECT_EQ(r.console.openAtKey, std::vector<int>{0}) << c.name;
    EXPECT_EQ(r.ports.ResidentState(), Resident::On) << c.name;
    // Only a data file leaves a partial result that can be deleted, so Removed() must stay empty
    // for the printer and serial cases.
    bool removed = !r.ports.Removed().empty();
    EXPECT_EQ(removed, c.kind == InterfaceDataFile) << c.name;
  }
}

TEST(SendSettings, WritingStopsAtTheFirstFailure) {
  Rig r;
  r.Load(TwoItemJobModel());
  r.ports.Printer(0).printStatus = 0x88;
  r.console.PushKey(0x011B);
  EXPECT_EQ(SendSettings(r.p), SendOutcome::NotSent);
  int prints = 0;
  // Each matching call adds 1. A sender that kept printing after the failed call would push the
  // count above 1.
  for (const std::string& call : r.ports.CallNames()) prints += call == "print LPT1";
  EXPECT_EQ(prints, 1);
}

}  // namespace
}  // namespace qbtest
