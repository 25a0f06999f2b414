// The settings screen of the main program: its entry with a fresh model load,
// and its key loop with the two keys that leave it (F2 quit, F10 back).
#include <cstring>
#include <string_view>

#include "bootdesk/main_program.h"
#include "console/dialogs.h"
#include "console/grid_nav.h"
#include "console/picklist.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "livedsk/livedsk_rules.h"
#include "model/catalogue.h"
#include "output/interface_cycle.h"

namespace qb {

namespace {

// Copies a 16-byte header name into a 16-byte program name, NUL-terminated.
void CopyHeaderName(char to[16], std::string_view name) {
  std::memset(to, 0, 16);
  std::memcpy(to, name.data(), name.size() < 15 ? name.size() : 15);
}

}  // namespace

// Loads the model file and draws the settings screen: CatalogueOk or the load's code.
uint8_t EnterSettingsScreen(Program& p) {
  ScreenState& s = p.screen;
  s.CurrentItem = kNone;
  s.cursor = GridCursor{};
  s.PageLastSlot = 0;
  ReleaseModelFile(p.model);
  SelectLpt1(p.output);
  s.InvalidateAll();
  uint8_t r = LoadModelFile(p.model, p.platform.files, p.kind);
  if (r != CatalogueOk) return r;
  ImageView v = p.image();
  CopyHeaderName(p.model.CurrentPrinterName, PrinterNameOf(v));
  CopyHeaderName(p.model.CurrentModeName, ModeNameOf(v));
  RedrawScreen(p, REDRAW_HEADER);
  p.main.SettingsChanged = 0;
  RedrawScreen(p, REDRAW_GRID | REDRAW_HELP_FRAME | REDRAW_HELP_TEXT | REDRAW_LEGEND);
  StartGridCursor(p);
  p.main.leave = false;
  return CatalogueOk;
}

// Reads and dispatches keys until the leave flag is set.
void RunSettingsKeys(Program& p) {
  while (!p.main.leave) HandleSettingsKey(p, ReadKey(p.con()));
}

// Dispatches one key of the settings screen.
void HandleSettingsKey(Program& p, uint16_t keyCode) {
  switch (keyCode) {
    case key::Up:
      MoveGridCursor(p, 0, -1);
      RedrawScreen(p, REDRAW_HELP_TEXT);
      break;
    case key::Down:
      MoveGridCursor(p, 0, 1);
      RedrawScreen(p, REDRAW_HELP_TEXT);
      break;
    case key::Left:
      MoveGridCursor(p, -2, 0);
      RedrawScreen(p, REDRAW_HELP_TEXT);
      break;
    case key::Right:
      MoveGridCursor(p, 2, 0);
      RedrawScreen(p, REDRAW_HELP_TEXT);
      break;
    case key::PgUp:
    case key::PgDn:
      SwitchPage(p);
      break;
    case key::Enter:
      RunPickList(p);
      break;
    case key::F4:
      NextInterface(p);
      break;
    case key::F2:
      QuitPrompt(p);
      break;
    case key::F10:
      BackOperation(p);
      break;
    case key::F5:
      // The start-up tool keeps F5 for gap mode and ignores it here.
      if (p.kind == ProgramKind::Livedsk) Beep(p.con());
      break;
    default:
      Beep(p.con());
  }
}

// F2: asks message 5; yes sets the leave and quit flags.
void QuitPrompt(Program& p) {
  if (AskYesNo(p, 5) == 0) p.main.leave = p.main.quit = true;
}

// F10: asks message 10 when settings changed; true when the screen was left.
bool BackOperation(Program& p) {
  if (p.main.SettingsChanged == 1 && AskYesNo(p, 10) != 0) return false;
  if (p.kind == ProgramKind::Livedsk)
    p.main.NavLevel = LivedskBackLevel(p);
  else
    p.main.NavLevel = static_cast<uint8_t>(p.main.NavLevel - 1);
  ReleaseModelFile(p.model);
  p.main.leave = true;
  return true;
}

}  // namespace qb
