// Key F1: the confirmation, the send, saving the values sent into the model
// file, and the variant's last step.
#include "app/send_command.h"

#include "app/send_settings.h"
#include "app/settings_screen.h"
#include "console/dialogs.h"
#include "console/screen.h"
#include "model/catalogue.h"
#include "model/name_field.h"

namespace qb {

const SendVariant kPlainSend = {MsgSendQuestion, SendSettings, kPrinterReceived, QuitAfterSend};

// Asks, sends, saves, and takes the variant's last step.
void RunSendCommand(Program& p, const SendVariant& variant) {
  if (AskYesNo(p, variant.question) != Answer::Yes) return;
  if (variant.send(p) != SendOutcome::Sent) {
    RedrawScreen(p, REDRAW_HELP_TEXT);
    return;
  }
  // The printer has the settings whether or not they can be stored; a failed
  // save is told on the screen and at the end, and the old file stays as it was.
  std::string why;
  if (!SaveModelFile(p.model, p.platform.files, &why)) {
    ShowMessageAndWait(p, MsgModelFileError);
    AddReport(p, std::string(NameOf(p.model.ModelFileName)) + ": not saved: " + why + " (" +
                     variant.delivered + ")");
  }
  variant.afterSent(p);
}

// F1 in the normal mode.
void SendCommand(Program& p) {
  RunSendCommand(p, kPlainSend);
}

// The plain send's last step: leave and quit, message 9 at the exit.
void QuitAfterSend(Program& p) {
  p.main.leave = p.main.quit = true;
  p.main.ExitMessage = MsgSettingsChanged;
}

}  // namespace qb
