// What sets the two programs apart, as data: each program hands one constant
// ProgramRules to the shared code, which reads it instead of asking which
// program runs. Also the key tables and modes of the settings screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/program_kind.h"

namespace qb {

struct Program;

// A key's action on the settings screen.
using KeyAction = void (*)(Program& p);

// One key of a table; an entry without an action takes the key silently.
struct KeyBinding {
  uint16_t key;
  KeyAction action;
};

using KeyTable = std::span<const KeyBinding>;

// A mode of the settings screen: its own keys (looked up before the
// program's and the shared ones) and the legend it shows.
struct ScreenMode {
  KeyTable keys;
  // The redraw flag that draws this mode's legend (REDRAW_LEGEND or REDRAW_GAP_LEGEND).
  uint8_t legendFlag;
  // Draws the legend for REDRAW_GAP_LEGEND; null for the command legend.
  void (*drawModeLegend)(Program& p);
};

// The normal mode: no keys of its own, the command legend.
extern const ScreenMode kCommandMode;

// A text with a run of blanks after it (a piece of a message).
struct TextPiece {
  const char* text;  // UTF-8; null ends a list of pieces
  int blanks;
};

struct ProgramRules {
  const char* commandName;           // "bootdesk"
  const char* title;                 // the header's title (UTF-8)
  ProgramKind formatKind;            // how the file format reads this program's model files
  const char* const* modelPatterns;  // Catalogue order; nullptr ends
  const char* selectionFile;         // the last-selection file
  TextPiece sendQuestion[3];         // message 3, the confirmation of a send
  const char* ejectLabel;            // the command legend's F5 text (UTF-8), or null
  bool offersDataFile;               // the F4 cycle offers the data file after the serial ports
  // After a printer was chosen from the list (may skip the mode list); may be null.
  void (*afterPrinterChosen)(Program& p);
  // NavLevel after going back from the settings screen.
  uint8_t (*backLevel)(const Program& p);
  // True when the chosen model is remembered in the last-selection file.
  bool (*remembersModel)(const Program& p);
  // The mode of the settings screen for the model just loaded.
  const ScreenMode& (*modeFor)(Program& p);
  KeyTable keys;            // the program's own keys of the settings screen
  const char* purpose;      // what --help says the program changes
  const char* ownKeysHelp;  // --help lines of the program's own keys
};

// The key's binding in a table, or null.
const KeyBinding* FindKeyBinding(KeyTable table, uint16_t key);

}  // namespace qb
