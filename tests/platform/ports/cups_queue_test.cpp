// CUPS queues as LPT targets on the private scheduler that cups_tests.sh
// starts (CUPS_SERVER, CUPS_TEST_DIR): the job's bytes arrive exactly, queues
// that are stopped, reject jobs or do not exist are busy and fail the send,
// and the port listing names each state.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/host/ports/host_ports.h"
#include "platform/host/ports/port_listing.h"
#include "tests/platform/ports/port_fixtures.h"
#include "tests/support/peers.h"

namespace qbtest {
using namespace qb;
namespace {

// The folder of the scheduler's test files; every test needs it.
std::string TestDir() {
  const char* dir = getenv("CUPS_TEST_DIR");
  return dir ? dir : "";
}

// Runs a CUPS command line against the private scheduler; true when it succeeded.
bool Cups(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A raw queue whose test backend appends each job to the file at capture.
void AddQueue(const std::string& name, const std::string& capture) {
  ASSERT_TRUE(Cups("lpadmin -p " + name + " -E -v testbackend:" + capture + " -m raw")) << name;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's contents once it holds size bytes (the backend runs after the
// scheduler accepted the job), or what it holds after 20 s.
std::string WaitForFile(const std::string& path, size_t size) {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text = ReadAll(path);
    if (text.size() >= size) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return text;
}

// What OpenOutput, WriteOutput and CloseOutput do for an LPT port: the
// status must be not busy, then each byte is printed, then the job is finished.
bool SendToLpt(HostPorts& ports, uint8_t lpt, const std::string& bytes) {
  if (!(ports.PrinterStatus(lpt) & 0x80)) return false;
  for (char c : bytes) ports.PrinterPrint(lpt, static_cast<uint8_t>(c));
  return ports.PrinterFinish(lpt);
}

std::string Stream(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7 + 3));
  return s;
}

class CupsQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestDir().empty() || !getenv("CUPS_SERVER"))
      GTEST_SKIP() << "run by cups_tests.sh, which starts the scheduler";
  }
  // A capture file the backend (user lp) may create, unique per test.
  std::string Capture(const std::string& name) const { return TestDir() + "/out/" + name; }
};

TEST_F(CupsQueue, TheJobCarriesExactlyTheBytesWrittenUnderItsName) {
  AddQueue("Exact", Capture("exact.prn"));
  std::string server = getenv("CUPS_SERVER");
  HostPorts ports(TableOf("LPT1 = cups:Exact\nLPT2 = cups://" + server + "/Exact\n"));
  std::string first = Stream(100000) + std::string("\0\x1b@\r\n\xff", 6);
  ASSERT_TRUE(SendToLpt(ports, 0, first));
  EXPECT_EQ(WaitForFile(Capture("exact.prn"), first.size()), first);
  ASSERT_TRUE(SendToLpt(ports, 1, "second"));
  EXPECT_EQ(WaitForFile(Capture("exact.prn"), first.size() + 6), first + "second");
  EXPECT_EQ(WaitForFile(Capture("exact.prn.title"), 2 * 23),
            "Quillarbridge settings\nQuillarbridge settings\n");
}

// Sets CUPS_SERVER (or unsets it, for null) for one scope and puts it back.
class ServerAs {
 public:
  explicit ServerAs(const char* value) : old_(getenv("CUPS_SERVER")) {
    if (value)
      setenv("CUPS_SERVER", value, 1);
    else
      unsetenv("CUPS_SERVER");
  }
  ~ServerAs() { setenv("CUPS_SERVER", old_.c_str(), 1); }

 private:
  std::string old_;
};

// A queue on a named server is reached there for every request, whatever the
// default server is: another one that is down, or none at all.
TEST_F(CupsQueue, ANamedServerIsAskedWhateverTheDefaultServerIs) {
  AddQueue("Named", Capture("named.prn"));
  const std::string named = "cups://" + std::string(getenv("CUPS_SERVER")) + "/Named";
  int down;
  {
    qbtest::SocketPeer gone(qbtest::SocketPeer::Reset);
    down = gone.port();
  }
  const std::string elsewhere = "127.0.0.1:" + std::to_string(down);
  std::string sent;
  for (const char* server : {elsewhere.c_str(), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(server ? server : "CUPS_SERVER unset");
    ServerAs as(server);
    HostPorts ports(TableOf("LPT1 = " + named + "\n"));
    std::string stream =
        server ? "sent while the default is elsewhere\n" : "sent without a default\n";
    EXPECT_EQ(ProbePorts(TableOf("LPT1 = " + named + "\n")).at(0).state, "ready");
    EXPECT_TRUE(SendToLpt(ports, 0, stream));
    sent += stream;
    EXPECT_EQ(WaitForFile(Capture("named.prn"), sent.size()), sent);
  }
}

TEST_F(CupsQueue, AListenerBehindTheQueueGetsTheStream) {
  qbtest::SocketPeer peer(qbtest::SocketPeer::ReadAll);
  ASSERT_TRUE(Cups("lpadmin -p Net -E -v testbackend://127.0.0.1:" + std::to_string(peer.port()) +
                   " -m raw"));
  HostPorts ports(TableOf("LPT3 = cups:Net\n"));
  ASSERT_TRUE(SendToLpt(ports, 2, Stream(5000)));
  EXPECT_EQ(peer.Received(), Stream(5000));
}

// A send of nothing reaches a port as nothing: no job is made.
TEST_F(CupsQueue, AnEmptySendMakesNoJob) {
  AddQueue("Empty", Capture("empty.prn"));
  HostPorts ports(TableOf("LPT1 = cups:Empty\n"));
  EXPECT_TRUE(SendToLpt(ports, 0, ""));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(std::ifstream(Capture("empty.prn.title")).good());
}

TEST_F(CupsQueue, StoppedRejectingAndMissingQueuesAreBusyAndFailTheSend) {
  AddQueue("Stopped", Capture("stopped.prn"));
  AddQueue("Rejecting", Capture("rejecting.prn"));
  ASSERT_TRUE(Cups("cupsdisable Stopped"));
  ASSERT_TRUE(Cups("cupsreject Rejecting"));
  HostPorts ports(TableOf("LPT1 = cups:Stopped\nLPT2 = cups:Rejecting\nLPT3 = cups:Missing\n"));
  for (uint8_t lpt : {0, 1, 2}) {
    EXPECT_EQ(ports.PrinterStatus(lpt) & 0x80, 0) << int(lpt);
    EXPECT_FALSE(SendToLpt(ports, lpt, "settings")) << int(lpt);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(Cups("cupsenable Stopped"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(ReadAll(Capture("stopped.prn")), "") << "nothing was queued while it was stopped";
}

// The queue was ready when the port was asked, and refused the job afterwards.
TEST_F(CupsQueue, AJobTheSchedulerRefusesIsAFailedSend) {
  AddQueue("Late", Capture("late.prn"));
  HostPorts ports(TableOf("LPT1 = cups:Late\n"));
  ASSERT_NE(ports.PrinterStatus(0) & 0x80, 0);
  ASSERT_TRUE(Cups("cupsreject Late"));
  for (char c : std::string("settings")) ports.PrinterPrint(0, static_cast<uint8_t>(c));
  EXPECT_FALSE(ports.PrinterFinish(0));
}

// The jobs of queue Secret need a password, which the programs never give.
TEST_F(CupsQueue, AQueueThatNeedsAPasswordIsBusyAndSaysSo) {
  ASSERT_TRUE(Cups("lpadmin -p Secret -E -v testbackend:" + Capture("secret.prn") +
                   " -m raw -o printer-op-policy=password"));
  HostPorts ports(TableOf("LPT1 = cups:Secret\n"));
  EXPECT_EQ(ports.PrinterStatus(0) & 0x80, 0);
  EXPECT_FALSE(SendToLpt(ports, 0, "settings"));
  EXPECT_EQ(ProbePorts(TableOf("LPT1 = cups:Secret\n")).at(0).state, "needs a password");
  // A queue whose backend needs credentials says so too.
  ASSERT_TRUE(Cups("lpadmin -p Credentials -E -v testbackend:" + Capture("credentials.prn") +
                   " -m raw -o auth-info-required=username,password"));
  EXPECT_EQ(ProbePorts(TableOf("LPT1 = cups:Credentials\n")).at(0).state, "needs a password");
}

// The output of lpstat for the queue (its unfinished jobs).
std::string JobsOf(const std::string& queue) {
  std::string out;
  FILE* p = popen(("lpstat -o " + queue + " 2>/dev/null").c_str(), "r");
  if (!p) return "lpstat did not run";
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// A document the scheduler took and then refused at its end (here: larger
// than its 1 MiB request limit) is a failed send, and its job, made before
// the document, is cancelled, not left waiting in the queue.
TEST_F(CupsQueue, ADocumentRefusedAtItsEndFailsTheSendAndCancelsItsJob) {
  AddQueue("TooBig", Capture("toobig.prn"));
  HostPorts ports(TableOf("LPT1 = cups:TooBig\n"));
  std::string big = Stream(1100 * 1024);
  ASSERT_NE(ports.PrinterStatus(0) & 0x80, 0);
  EXPECT_EQ(ports.PrinterPrintBytes(0, reinterpret_cast<const uint8_t*>(big.data()), big.size()),
            0x90)
      << "the scheduler took the document";
  EXPECT_FALSE(ports.PrinterFinish(0));
  EXPECT_EQ(JobsOf("TooBig"), "");
  EXPECT_EQ(ReadAll(Capture("toobig.prn")), "");
}

// The stream goes as a raw document, so a queue with a driver would not
// render a job-language stream as text.
TEST_F(CupsQueue, TheJobIsRaw) {
  AddQueue("RawOnly", Capture("rawonly.prn"));
  HostPorts ports(TableOf("LPT1 = cups:RawOnly\n"));
  const std::string text = "@QB SET DENSITY=3\r\n@QB END\r\n";
  ASSERT_TRUE(SendToLpt(ports, 0, text));
  EXPECT_EQ(WaitForFile(Capture("rawonly.prn"), text.size()), text);
  std::string log = ReadAll(TestDir() + "/log/error_log");
  size_t queued = log.find("] Queued on \"RawOnly\"");
  ASSERT_NE(queued, std::string::npos) << "no job of RawOnly in the scheduler's log";
  std::string job = log.substr(log.rfind("[Job ", queued), queued - log.rfind("[Job ", queued) + 1);
  EXPECT_NE(log.find(job + " File of type application/vnd.cups-raw queued"), std::string::npos)
      << job;
}

TEST_F(CupsQueue, TheListingNamesEachState) {
  AddQueue("LReady", Capture("lready.prn"));
  AddQueue("LStopped", Capture("lstopped.prn"));
  AddQueue("LRejecting", Capture("lrejecting.prn"));
  ASSERT_TRUE(Cups("cupsdisable LStopped"));
  ASSERT_TRUE(Cups("cupsreject LRejecting"));
  PortTable table = TableOf(
      "LPT1 = cups:LReady\nLPT2 = cups:LStopped\nLPT3 = cups:LRejecting\n"
      "COM1 = /dev/nonexistent-tty\n");
  std::vector<PortLine> lines = ProbePorts(table);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].state, "ready");
  EXPECT_EQ(lines[1].state, "stopped");
  EXPECT_EQ(lines[2].state, "not accepting jobs");
  table = TableOf("LPT1 = cups:LMissing\n");
  EXPECT_EQ(ProbePorts(table).at(0).state, "no such queue");
  std::string listing = ListPorts(TableOf("LPT3 = cups:LStopped\n"));
  EXPECT_NE(listing.find("LPT3  cups:LStopped  stopped  ports:1\n"), std::string::npos) << listing;
  EXPECT_EQ(ReadAll(Capture("lready.prn")), "") << "the probe sent nothing";
}

}  // namespace
}  // namespace qbtest
