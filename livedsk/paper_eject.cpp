// The paper eject: one form feed written to the current port; nothing is
// redrawn after it and no state changes.
#include "livedsk/paper_eject.h"

#include "console/dialogs.h"
#include "console/terminal.h"
#include "output/output_target.h"

namespace qb {

namespace {

constexpr uint8_t kPrinterNotReady = 6;
constexpr uint8_t kFormFeed = 0x0C;

}  // namespace

// One form feed, or a beep on the data file, or message 6.
void PaperEject(Program& p) {
  OutputTarget& out = p.output;
  PortServices& ports = p.platform.ports;
  if (out.InterfaceKind == InterfaceDataFile) {
    Beep(p.con());
    return;
  }
  out.PortHandle = OpenOutput(out, ports);
  if (out.PortHandle == 0) {
    ShowMessageAndWait(p, kPrinterNotReady);
    return;
  }
  WriteOutput(out, ports, &kFormFeed, 1);
  // A byte that did not arrive is not an eject.
  if (!CloseOutput(out, ports)) ShowMessageAndWait(p, kPrinterNotReady);
}

}  // namespace qb
