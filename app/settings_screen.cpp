// The settings screen of the main program: its entry with a fresh model load,
// and its key loop over the mode's, the program's and the shared key tables.
#include "app/settings_screen.h"

#include "console/grid_nav.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "model/name_field.h"

namespace qb {

namespace {

// Writes the model just loaded into the last-selection file when it was
// chosen from the list; a failed write keeps the old file and is reported.
void RecordChoice(Program& p) {
  if (!p.main.rememberChoice) return;
  p.main.rememberChoice = false;
  if (!WriteSelectionFile(p.model, p.platform.files, p.rules.files.selectionFile))
    AddReport(p, std::string(p.rules.files.selectionFile) +
                     ": could not be written; the last choice is kept");
}

}  // namespace

// Adds a line for standard error at the end of the run.
void AddReport(Program& p, const std::string& line) {
  if (!p.main.report.empty()) p.main.report += '\n';
  p.main.report += line;
}

// Loads the model file and draws the settings screen: CatalogueOk or the load's code.
uint8_t EnterSettingsScreen(Program& p) {
  ScreenState& s = p.screen;
  s.CurrentItem = kNone;
  s.cursor = GridCursor{};
  s.PageLastSlot = 0;
  ReleaseModelFile(p.model);
  SelectLpt1(p.output);
  s.InvalidateAll();
  std::string why;
  uint8_t r = LoadModelFile(p.model, p.platform.files, p.rules.files.formatKind, &why);
  if (r != CatalogueOk) {
    p.main.rememberChoice = false;
    AddReport(p, std::string(NameOf(p.model.ModelFileName)) + ": " + why);
    return r;
  }
  RecordChoice(p);
  ImageView v = p.image();
  SetName(p.model.CurrentPrinterName, PrinterNameOf(v));
  SetName(p.model.CurrentModeName, ModeNameOf(v));
  RedrawScreen(p, REDRAW_HEADER);
  p.main.SettingsChanged = 0;
  s.mode = &p.rules.hooks.modeFor(p);
  RedrawScreen(p, REDRAW_GRID | REDRAW_HELP_FRAME | REDRAW_HELP_TEXT | REDRAW_LEGEND);
  StartGridCursor(p);
  p.main.leave = false;
  return CatalogueOk;
}

// Reads and dispatches keys until the leave flag is set.
void RunSettingsKeys(Program& p) {
  while (!p.main.leave) HandleSettingsKey(p, ReadKey(p.con()));
}

// Dispatches one key of the settings screen; a key bound nowhere beeps.
void HandleSettingsKey(Program& p, uint16_t keyCode) {
  std::array<KeyTable, 3> tables = KeyLookup(p);
  const KeyBinding* b = ResolveKey(tables, keyCode).binding;
  if (b == nullptr) {
    Beep(p.con());
    return;
  }
  if (b->action != nullptr) b->action(p);
}

}  // namespace qb
