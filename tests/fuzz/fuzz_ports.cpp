// Fuzz target: the port table parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/ports/port_table.h"

// Parses the input as a port table; it must refuse or accept without harm.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  qb::PortTable table;
  std::string error;
  if (qb::ParsePortTable(text, "ports", table, error)) (void)qb::EquipmentWordOf(table);
  return 0;
}
