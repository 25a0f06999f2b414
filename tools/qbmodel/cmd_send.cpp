// qbmodel send: the file's command stream to each port, written through the
// same output primitives as the programs' send, with one result line each.
#include <cstdio>

#include "model/model_file.h"
#include "output/send_stream.h"
#include "platform/host/ports/host_ports.h"
#include "platform/host/ports/printable_text.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/send_report.h"
#include "tools/qbmodel/send_targets.h"

namespace qb::tool {

namespace {

// Longest port name or target a message shows before it is cut.
constexpr size_t kPrintablePort = 200;

// Why a target did not open, as far as its kind tells.
std::string OpenFailure(const SendTarget& t) {
  const std::string where = Printable(t.where, kPrintablePort);
  switch (t.kind) {
    case PortTargetKind::Socket:
      return "cannot connect to " + where;
    case PortTargetKind::File:
      return "cannot open " + where + " for appending";
    default:
      if (t.out.InterfaceKind == InterfaceCom) return where + " does not open";
      return where + " does not open, or reports itself busy, offline or out of paper";
  }
}

}  // namespace

// Sends through the same send as the programs' F1; empty on success, else
// why the stream did not arrive.
std::string Deliver(SendTarget& t, std::vector<uint8_t>& image, ProgramKind kind) {
  HostPorts ports(t.table);
  ImageView view(image.data(), image.size());
  StreamSource src{view, ModeNameOf(view), kind, CountLastItemIndex(view)};
  switch (SendCommandStream(t.out, ports, src)) {
    case SendResult::Sent:
      return "";
    case SendResult::NotOpened:
      return OpenFailure(t);
    case SendResult::NotReady:
      return Printable(t.where, kPrintablePort) + " is not ready for output";
    default:
      return "the stream did not arrive whole at " + Printable(t.where, kPrintablePort);
  }
}

// Sends to every port, --jobs at once; 0 only when each received the whole stream.
int SendCommand(const Args& a) {
  const std::string& path = a.files[0];
  std::vector<uint8_t> image;
  if (!ReadValidModel(path, KindFor(a, path), image)) return kFailed;
  size_t bytes = StreamOf(image, KindFor(a, path)).size();
  std::vector<PortOutcome> outcomes =
      SendAndReport(a.ports, image, KindFor(a, path), a.jobs, bytes, a.json);
  if (a.json) std::fputs(SendJson(path, image, outcomes, bytes).c_str(), stdout);
  return AllSent(outcomes) && std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace qb::tool
