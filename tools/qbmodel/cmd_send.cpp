// qbmodel send: the file's command stream to each port, written through the
// same output primitives as the programs' send, with one result line each.
#include <cstdio>

#include "platform/host/host_ports.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/send_targets.h"

namespace qb::tool {

namespace {

// The largest piece one WriteOutput call takes.
constexpr size_t kMaxWrite = 0xFFFF;

// Why a target did not open, as far as its kind tells.
std::string OpenFailure(const SendTarget& t) {
  switch (t.kind) {
    case PortTargetKind::Socket:
      return "cannot connect to " + t.where;
    case PortTargetKind::File:
      return "cannot open " + t.where + " for appending";
    default:
      if (t.out.InterfaceKind == InterfaceCom) return t.where + " does not open";
      return t.where + " does not open, or reports itself busy, offline or out of paper";
  }
}

// Opens, tests readiness (serial ports and files; a parallel port's open has
// already required it to be fit), writes and closes, as the programs' send
// does; empty on success, else why the stream did not arrive.
std::string Deliver(SendTarget& t, const std::vector<uint8_t>& stream) {
  HostPorts ports(t.table);
  OutputTarget& out = t.out;
  out.PortHandle = OpenOutput(out, ports);
  if (out.PortHandle == 0) return OpenFailure(t);
  if (out.InterfaceKind != InterfaceLpt && OutputReady(out, ports) == 0x00) {
    CloseOutput(out, ports);
    return t.where + " is not ready for output";
  }
  for (size_t at = 0; at < stream.size(); at += kMaxWrite) {
    size_t n = stream.size() - at < kMaxWrite ? stream.size() - at : kMaxWrite;
    WriteOutput(out, ports, stream.data() + at, static_cast<uint16_t>(n));
  }
  if (!CloseOutput(out, ports)) return "the stream did not arrive whole at " + t.where;
  return "";
}

}  // namespace

// Sends to every port in turn; 0 only when each received the whole stream.
int SendCommand(const Args& a) {
  const std::string& path = a.files[0];
  std::vector<uint8_t> image;
  if (!ReadValidModel(path, KindFor(a, path), image)) return kFailed;
  std::vector<uint8_t> stream = StreamOf(image, KindFor(a, path));
  PortTable table;
  bool tableLoaded = false;
  std::string tableError;
  int status = kOk;
  for (const std::string& arg : a.ports) {
    SendTarget t = ResolveSendTarget(arg, &table, &tableLoaded, &tableError);
    std::string problem = t.problem.empty() ? Deliver(t, stream) : t.problem;
    if (problem.empty()) {
      std::printf("%s: sent %zu bytes\n", t.label.c_str(), stream.size());
    } else {
      std::printf("%s: failed: %s\n", t.label.c_str(), problem.c_str());
      status = kFailed;
    }
    std::fflush(stdout);
  }
  return status;
}

}  // namespace qb::tool
