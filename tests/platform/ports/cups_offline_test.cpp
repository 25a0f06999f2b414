// CUPS targets whose scheduler is not there or does not answer: busy, within
// the time limits, and named so in the listing.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/host/ports/host_ports.h"
#include "platform/host/ports/port_listing.h"
#include "tests/platform/ports/port_fixtures.h"
#include "tests/support/peers.h"

namespace qbtest {
using namespace qb;
namespace {

// Milliseconds a call takes.
template <typename F>
long long MsOf(F f) {
  // The steady clock never goes backwards, so a change of the system time during the call cannot
  // distort the result.
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

TEST(CupsOffline, AServerThatIsNotThereOrSaysNothingIsBusyWithinTheLimits) {
  int closedPort;
  {
    // The peer lives only in this block: once it is destroyed its port number is still known, but
    // the peer no longer holds it.
    qbtest::SocketPeer gone(qbtest::SocketPeer::Reset);
    closedPort = gone.port();
  }
  // Unlike the peer above, this one stays alive to the end of the test, so LPT2 meets the time
  // limit, not a refusal.
  qbtest::SocketPeer silent(qbtest::SocketPeer::Stall);
  PortTable table =
      TableOf("LPT1 = cups://127.0.0.1:" + std::to_string(closedPort) +
              "/Q\nLPT2 = cups://127.0.0.1:" + std::to_string(silent.port()) + "/Q\n");
  HostPorts ports(table, kQuick);
  for (uint8_t lpt : {0, 1}) {
    // Starts with bit 0x80 set, which means ready, so the busy check below passes only if
    // PrinterStatus returned a value with that bit clear.
    uint8_t status = 0xFF;
    EXPECT_LT(MsOf([&] { status = ports.PrinterStatus(lpt); }), 1500) << int(lpt);
    EXPECT_EQ(status & 0x80, 0) << int(lpt);
    EXPECT_TRUE(ports.PrinterFinish(lpt)) << "nothing was opened";
  }
  // Only the closed port is probed, since the expected text names a refused connection.
  std::vector<PortLine> lines =
      ProbePorts(TableOf("LPT1 = cups://127.0.0.1:" + std::to_string(closedPort) + "/Q\n"), kQuick);
  EXPECT_EQ(lines.at(0).state, "cannot reach the scheduler at 127.0.0.1:" +
                                   std::to_string(closedPort) + ": connection refused");
}

}  // namespace
}  // namespace qbtest
