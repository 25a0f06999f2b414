// LIVEDSK: the printer settings tool.
#include "app/host_entry.h"
#include "livedsk/livedsk_rules.h"

int main(int argc, char** argv) {
  return qb::HostEntry(argc, argv, qb::kLivedskRules);
}
