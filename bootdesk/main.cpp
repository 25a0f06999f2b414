// BOOTDESK: the printer start-up settings tool.
#include "bootdesk/run.h"

int main(int argc, char** argv) {
  return qb::HostEntry(argc, argv, qb::ProgramKind::Bootdesk);
}
