// Key F1: the send command. Its variants share the confirmation and the send
// steps and differ in what sends and in their last step.
#pragma once

#include <cstdint>

#include "console/program.h"
#include "output/send_stream.h"

namespace qb {

// One form of the send command.
struct SendVariant {
  MessageNumber question;           // the message asked first (Y goes on)
  SendOutcome (*send)(Program& p);  // anything but Sent: its message, if any, already shown
  const char* delivered;            // what was done even when the save then fails
  void (*afterSent)(Program& p);    // the last step, after the model file was saved
};

// The plain send: message 3, SendSettings, then the quit exit with message 9.
extern const SendVariant kPlainSend;

// Asks the variant's question; on yes sends, saves the model file (message 2
// and a line for standard error when that fails: the printer has the
// settings, the old file stays as it was) and takes the last step. A failed
// send redraws the help line and leaves every flag as it was.
void RunSendCommand(Program& p, const SendVariant& variant);
// What a send delivered to the printer, for the line of a failed save.
inline constexpr char kPrinterReceived[] = "the printer did receive the settings";

// F1 in the normal mode.
void SendCommand(Program& p);
// The plain send's last step: leave and quit, message 9 at the exit.
void QuitAfterSend(Program& p);

}  // namespace qb
