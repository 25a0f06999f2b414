// The paper eject: one form feed written to the current port; nothing is
// redrawn after it and no state changes.
#include "livedsk/paper_eject.h"

#include "console/dialogs.h"
#include "console/terminal.h"
#include "output/send_stream.h"

namespace qb {

// One form feed, or a beep on the data file, or message 6.
void PaperEject(Program& p) {
  static constexpr uint8_t kFormFeed[1] = {0x0C};
  if (p.output.InterfaceKind == InterfaceDataFile) {
    Beep(p.con());
    return;
  }
  // No readiness test; a byte that did not arrive is not an eject.
  if (SendToTarget(
          p.output, p.platform.ports, [](const PieceSink& sink) { sink(kFormFeed); }, false) !=
      SendResult::Sent)
    ShowNotSent(p);
}

}  // namespace qb
