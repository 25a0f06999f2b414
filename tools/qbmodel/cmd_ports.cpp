// qbmodel ports: the port listing the programs' --ports prints, or as JSON.
#include <cstdio>
#include <string>

#include "platform/host/ports/port_listing.h"
#include "platform/host/ports/port_table.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/json_out.h"

namespace qb::tool {

namespace {

// ports --json: where the table came from, then each port.
std::string PortsListingJson(const PortTable& table) {
  JsonWriter j;
  j.Open('{').Text("table", table.source).Open('[', "ports");
  for (const PortLine& l : ProbePorts(table))
    j.Open('{')
        .Text("name", l.name)
        .Text("target", l.target)
        .Text("state", l.state)
        .Text("source", l.source)
        .Close();
  return j.Close().Close().Done();
}

}  // namespace

// Loads the port table (a malformed one fails with its line) and lists it.
int PortsCommand(const Args& a) {
  PortTable table;
  std::string error;
  if (!LoadPortTable(table, error)) {
    std::fprintf(stderr, "qbmodel: %s\n", error.c_str());
    return kFailed;
  }
  std::fputs((a.json ? PortsListingJson(table) : ListPorts(table)).c_str(), stdout);
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace qb::tool
