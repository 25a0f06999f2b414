// The Linux start of both programs: the command line, the port table, the
// host platform, then the main program.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "bootdesk/run.h"
#include "platform/host/host_console.h"
#include "platform/host/host_files.h"
#include "platform/host/host_locale.h"
#include "platform/host/host_ports.h"
#include "platform/host/port_table.h"

#ifndef QB_VERSION
// Applies only when the build sets no version; a replacement must also be a string literal, since
// --version prints it through %s.
#define QB_VERSION "0"
#endif

namespace qb {

namespace {

// The program's command name.
const char* CommandName(ProgramKind kind) {
  // Every kind other than Livedsk gets the bootdesk name.
  return kind == ProgramKind::Livedsk ? "livedsk" : "bootdesk";
}

// What --help prints.
void PrintHelp(ProgramKind kind) {
  const char* name = CommandName(kind);
  bool live = kind == ProgramKind::Livedsk;
  // The five %s take their arguments in order: the name twice, then the three texts chosen by
  // kind.
  std::printf(
      "Usage: %s [--help | --version]\n"
      "\n"
      "Quillarbridge %s: changes a printer's %s from the PC.\n"
      "Works on the model files %s in the current directory and keeps the\n"
      "last choice in %s there.\n"
      "\n"
      "Ports: $XDG_CONFIG_HOME/quillarbridge/ports (default ~/.config/quillarbridge/ports),\n"
      "else /etc/quillarbridge/ports, else the printer and serial devices found.\n"
      "The terminal must be at least 80 x 24.\n",
      name, name, live ? "settings" : "start-up settings", live ? "*.STE" : "*.STA and *.GAP",
      live ? "LIVEDSK.DEF" : "BOOTDESK.DEF");
}

}  // namespace

// Host start: --help/--version, the port table, the host platform, then RunMainProgram.
int HostEntry(int argc, char** argv, ProgramKind kind) {
  // argc is tested first, so argv[1] is compared only when it exists. Past this check, argc == 2
  // means exactly --help or --version.
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") != 0 &&
                   std::strcmp(argv[1], "--version") != 0)) {
    std::fprintf(stderr, "%s: unknown argument '%s'\nUsage: %s [--help | --version]\n",
                 CommandName(kind), argv[1], CommandName(kind));
    // Status 2 marks a usage error; the start-up failures below return 1.
    return 2;
  }
  // Answered before the locale and port table are touched, so both options work even where those
  // would fail.
  if (argc == 2) {
    if (std::strcmp(argv[1], "--help") == 0)
      PrintHelp(kind);
    else
      std::printf("%s (Quillarbridge) %s\n", CommandName(kind), QB_VERSION);
    return 0;
  }
  std::string error;
  if (!PrepareLocale(error)) {
    std::fprintf(stderr, "%s: %s\n", CommandName(kind), error.c_str());
    return 1;
  }
  PortTable table;
  if (!LoadPortTable(table, error)) {
    std::fprintf(stderr, "%s: %s\n", CommandName(kind), error.c_str());
    return 1;
  }
  // Must be taken before the table is moved into HostPorts below.
  uint16_t equipment = EquipmentWordOf(table);
  HostConsole console;
  console.SetEquipmentWord(equipment);
  HostFiles files;
  HostPorts ports(std::move(table));
  Platform platform{console, files, ports};
  return RunMainProgram(platform, kind);
}

}  // namespace qb
