// The adjustment-pattern print: finds the item's pattern record (the first
// that names it) and sends its bytes through the one send, with nothing before
// or after them; a record whose bytes leave the file sends nothing.
#include "bootdesk/adjustment_pattern.h"

#include "console/dialogs.h"
#include "console/screen.h"
#include "model/model_file.h"
#include "output/send_stream.h"

namespace qb {

// Sent, NotSent (message 6 shown), or Cancelled when there is nothing to send.
SendOutcome PrintAdjustmentPattern(Program& p) {
  Pos item = FindCurrentItem(p);
  ImageView v = p.image();
  Pos record = FindPatternRecord(v, item);
  if (record == kNone) return SendOutcome::Cancelled;
  if ((FlagsOf(v, item) & kPatternAllowed) == 0) return SendOutcome::Cancelled;
  // The item's record names pattern bytes outside the file: nothing to send.
  bool inside = false;
  std::span<const uint8_t> bytes = PatternBytesOf(v, record, &inside);
  if (!inside) return SendOutcome::Cancelled;
  SendResult r =
      SendToTarget(p.output, p.platform.ports, [&](const PieceSink& sink) { sink(bytes); });
  // A target that failed, or a pattern that did not arrive whole, prints nothing.
  if (r != SendResult::Sent) {
    ShowNotSent(p);
    return SendOutcome::NotSent;
  }
  return SendOutcome::Sent;
}

}  // namespace qb
