// SendSettings: sends the loaded model's CommandStream up to the last item
// the grid counted, and tells the user with message 6 when it failed.
#include "app/send_settings.h"

#include "console/dialogs.h"
#include "model/name_field.h"
#include "output/send_stream.h"

namespace qb {

// Sent when the whole stream reached the target, NotSent when it did not (message 6 shown).
SendOutcome SendSettings(Program& p) {
  StreamSource src{p.image(), NameOf(p.model.CurrentModeName), p.rules.files.formatKind,
                   p.screen.LastItemIndex};
  if (SendCommandStream(p.output, p.platform.ports, src) == SendResult::Sent)
    return SendOutcome::Sent;
  ShowNotSent(p);
  return SendOutcome::NotSent;
}

}  // namespace qb
