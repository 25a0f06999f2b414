// The keys of the settings screen that both programs share: the grid keys,
// Enter for the PickList, F1 send, F3 reset, F4 for the interface cycle, F2
// quit and F10 back.
#include "app/shared_keys.h"

#include "app/reset_command.h"
#include "app/send_command.h"
#include "console/dialogs.h"
#include "console/grid_nav.h"
#include "console/picklist.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "output/interface_cycle.h"

namespace qb {

namespace {

// A grid move, then the help text of the item now under the cursor.
template <int8_t ColumnStep, int8_t RowStep>
void MoveAndShowHelp(Program& p) {
  MoveGridCursor(p, ColumnStep, RowStep);
  RedrawScreen(p, REDRAW_HELP_TEXT);
}

// F2 as a key action.
void QuitKey(Program& p) {
  QuitPrompt(p);
}

// F10 as a key action.
void BackKey(Program& p) {
  BackOperation(p);
}

constexpr KeyBinding kSharedKeys[] = {
    {key::Up, MoveAndShowHelp<0, -1>},
    {key::Down, MoveAndShowHelp<0, 1>},
    {key::Left, MoveAndShowHelp<-2, 0>},
    {key::Right, MoveAndShowHelp<2, 0>},
    {key::PgUp, SwitchPage},
    {key::PgDn, SwitchPage},
    {key::Enter, RunPickList},
    {key::F1, SendCommand},
    {key::F3, ResetCommand},
    {key::F4, ChangeInterface},
    {key::F2, QuitKey},
    {key::F10, BackKey},
};

}  // namespace

// The shared key table, looked up after the mode's and the program's.
KeyTable SharedKeys() {
  return kSharedKeys;
}

// F2: asks message 5; yes sets the leave and quit flags.
void QuitPrompt(Program& p) {
  if (AskYesNo(p, MsgQuitQuestion) == 0) p.main.leave = p.main.quit = true;
}

// F10: asks message 10 when settings changed; true when the screen was left.
bool BackOperation(Program& p) {
  if (p.main.SettingsChanged == 1 && AskYesNo(p, MsgBackQuestion) != 0) return false;
  p.main.NavLevel = p.rules.backLevel(p);
  ReleaseModelFile(p.model);
  p.main.leave = true;
  return true;
}

// F4: the next interface of the cycle, shown in the header.
void ChangeInterface(Program& p) {
  InterfaceCycle cycle{p.term.PrinterPortCount, p.term.SerialPortCount, p.rules.offersDataFile};
  NextInterface(p.output, p.platform.ports, cycle);
  RedrawScreen(p, REDRAW_HEADER);
}

}  // namespace qb
