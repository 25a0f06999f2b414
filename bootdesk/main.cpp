// BOOTDESK: the printer start-up settings tool.
#include "app/host_entry.h"
#include "bootdesk/bootdesk_rules.h"

int main(int argc, char** argv) {
  return qb::HostEntry(argc, argv, qb::kBootdeskRules);
}
