// Turning --port arguments into output targets over a port table.
#include "tools/qbmodel/send_targets.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qb::tool {

namespace {

// 1..9 for "LPTn" (lpt) or "COMn" (!lpt), ignoring case; 0 otherwise.
int PortNumberOf(const std::string& arg, bool* lpt) {
  if (arg.size() != 4 || !std::isdigit(static_cast<unsigned char>(arg[3])) || arg[3] == '0')
    return 0;
  std::string head;
  for (size_t i = 0; i < 3; ++i)
    head += static_cast<char>(std::toupper(static_cast<unsigned char>(arg[i])));
  if (head != "LPT" && head != "COM") return 0;
  *lpt = head == "LPT";
  return arg[3] - '0';
}

// How a table target reads in a message.
std::string DescribeTarget(const PortTarget& t) {
  switch (t.kind) {
    case PortTargetKind::Socket:
      return "socket://" + t.host + ":" + std::to_string(t.port);
    case PortTargetKind::File:
      return "file:" + t.path;
    default:
      return t.path;  // a device path (or, for targets without one, empty)
  }
}

// Points out at port n of its kind, with the DOS name the primitives use.
void SelectPort(OutputTarget& out, bool lpt, int n) {
  out.InterfaceKind = lpt ? InterfaceLpt : InterfaceCom;
  out.LptIndex = lpt ? static_cast<uint8_t>(n - 1) : 0;
  out.ComIndex = lpt ? 0 : static_cast<uint8_t>(n - 1);
  std::memset(out.InterfaceName, 0, sizeof out.InterfaceName);
  std::snprintf(out.InterfaceName, sizeof out.InterfaceName, "%s%d", lpt ? "LPT" : "COM", n);
}

}  // namespace

// A port name goes through the table; a written target becomes LPT1 of a table of its own.
SendTarget ResolveSendTarget(const std::string& arg, PortTable* shared, bool* loaded,
                             std::string* loadError) {
  SendTarget t;
  t.label = arg;
  bool lpt = true;
  if (int n = PortNumberOf(arg, &lpt)) {
    t.label = (lpt ? "LPT" : "COM") + std::to_string(n);
    if (!*loaded) {
      *loaded = true;
      if (!LoadPortTable(*shared, *loadError)) loadError->insert(0, "port table: ");
    }
    if (!loadError->empty()) {
      t.problem = *loadError;
      return t;
    }
    const auto& ports = lpt ? shared->lpt : shared->com;
    auto entry = ports.find(n);
    if (entry == ports.end()) {
      t.problem = "no " + t.label + " in the port table (" + shared->source + ")";
      return t;
    }
    t.table = *shared;
    t.where = DescribeTarget(entry->second);
    if (t.where.empty()) t.where = t.label;
    t.kind = entry->second.kind;
    SelectPort(t.out, lpt, n);
    return t;
  }
  std::string error;
  const std::string name = "--port";
  if (!ParsePortTable("LPT1 = " + arg + "\n", name, t.table, error)) {
    // The parser names a file and a line; here the argument is the place.
    std::string prefix = name + ":1: ";
    t.problem = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
    return t;
  }
  t.where = arg;
  t.kind = t.table.lpt[1].kind;
  SelectPort(t.out, true, 1);
  return t;
}

}  // namespace qb::tool
