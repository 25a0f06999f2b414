// The main program shared by both tools: start-up, the outer navigation loop
// over NavLevel, and the two ways a run ends.
#include "app/run.h"

#include "app/settings_screen.h"
#include "console/dialogs.h"
#include "console/screen.h"
#include "console/selection.h"
#include "console/terminal.h"
#include "model/catalogue.h"

namespace qb {

namespace {

// The English line of an error end with the result code.
std::string ErrorLine(const ProgramRules& rules, uint8_t code) {
  if (code == NoMemory) return "not enough memory";
  std::string patterns;
  for (const char* pattern : rules.files.modelPatterns)
    patterns += std::string(patterns.empty() ? "" : ", ") + pattern;
  return "no model files (" + patterns + ") in the current directory";
}

}  // namespace

// Runs the program with its rules on the given platform; returns the exit status.
int RunMainProgram(Platform& platform, const ProgramRules& rules) {
  std::string report;
  return RunMainProgram(platform, rules, report);
}

// The same, with the lines for standard error in report.
int RunMainProgram(Platform& platform, const ProgramRules& rules, std::string& report) {
  Program p(platform, rules);
  if (!AnsiDriverPresent(p)) {
    WriteFormat(p.con(), "%s\n", MessageText(rules, MsgNoAnsiDriver));
    report = kNoTerminal;
    return 1;
  }
  StartProgram(p);
  uint8_t code = RunNavigation(p);
  if (code == CatalogueOk)
    QuitExit(p);
  else
    ErrorExit(p, code);
  // Esc at the selection screen is a normal end; every other code an error.
  bool failed = code != CatalogueOk && code != SelectionCancelled;
  if (failed) AddReport(p, ErrorLine(rules, code));
  report = p.main.report;
  return failed ? 1 : 0;
}

// Start-up after the driver check: break vector, screen, the SelectionFile.
void StartProgram(Program& p) {
  HookBreak(p);
  ScreenStart(p);
  p.main.NavLevel = ReadSelectionFile(p.model, p.platform.files, p.rules.files.selectionFile);
  if (p.main.NavLevel != 0) RedrawScreen(p, REDRAW_HEADER);
  p.main.ExitMessage = MsgNone;
  p.main.firstPass = true;
  p.main.quit = false;
}

// The outer loop: the selection screen below NavLevel 2, else the settings screen.
uint8_t RunNavigation(Program& p) {
  while (!p.main.quit) {
    if (p.main.NavLevel < 2) {
      uint8_t r = RunSelection(p, p.main.firstPass);
      if (r != CatalogueOk) return r;
      p.main.firstPass = false;
      continue;
    }
    uint8_t r = EnterSettingsScreen(p);
    if (r == ModelFileError) {
      // A model that cannot be loaded never locks the user out: message 2,
      // on a screen of its own, then the printer list.
      DrawMessageScreen(p);
      ShowMessageAndWait(p, MsgModelFileError);
      p.main.NavLevel = 0;
      continue;
    }
    if (r != CatalogueOk) return r;
    RunSettingsKeys(p);
  }
  return CatalogueOk;
}

// Normal end: frees the blocks, ends the screen, prints ExitMessage.
void QuitExit(Program& p) {
  if (p.catalogue.CatalogueBuilt) FreeCatalogue(p.catalogue);
  ReleaseModelFile(p.model);
  ScreenEnd(p);
  UnhookBreak(p);
  if (p.main.ExitMessage != MsgNone) {
    WriteText(p.con(), MessageText(p.rules, p.main.ExitMessage));
    WriteText(p.con(), "\n");
  }
}

// End on a result code: its message, then the break vector back.
void ErrorExit(Program& p, uint8_t code) {
  ExitWithMessage(p, code);
  UnhookBreak(p);
}

}  // namespace qb
