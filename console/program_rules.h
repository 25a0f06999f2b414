// What sets the two programs apart, as data: each program hands one constant
// ProgramRules to the shared code, which reads it instead of asking which
// program runs. Also the key tables and modes of the settings screen: a
// binding carries its key, its action and what the legend, --help and the
// key overlay show for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/program_kind.h"

namespace qb {

struct Program;

// A key's action on the settings screen.
using KeyAction = void (*)(Program& p);

// Where the legend shows a key (1-based columns): its yellow key name from
// keyColumn, the colon after it, and its white text. A row of 0: the key has
// no place in the legend.
struct LegendPlace {
  uint8_t row = 0;  // 23 or 24
  uint8_t keyColumn = 0;
  uint8_t colonColumn = 0;
  uint8_t textColumn = 0;
  // The key name starts a yellow run of its own, reached with a cursor move
  // (the page keys); otherwise it continues the run before it on its row.
  bool ownRun = false;
};

// One line of --help or of the key overlay: the key or keys it names, and
// what they do. A null text: the binding has no such line.
struct HelpLine {
  const char* keys = nullptr;  // null in the overlay: the legend's name of the key
  const char* text = nullptr;  // may hold "\n" where --help goes on in a second line
};

// What is shown for a key. A field left empty is taken from the binding of
// the same key further down the lookup (the one this binding stands in for).
struct KeyShow {
  const char* label = nullptr;  // the legend's white text (UTF-8)
  LegendPlace place = {};
  // While false, neither the legend nor the overlay shows the key; null: always.
  bool (*available)(Program& p) = nullptr;
  HelpLine help = {};     // --help, in English
  HelpLine overlay = {};  // the key overlay, in Chinese (UTF-8 of GB2312 characters)
};

// One key of a table; an entry without an action takes the key silently and
// shows nothing for it.
struct KeyBinding {
  uint16_t key;
  KeyAction action;
  KeyShow show = {};
};

using KeyTable = std::span<const KeyBinding>;

// A mode of the settings screen: its own keys, looked up before the
// program's and the shared ones; its legend is what its bindings show.
struct ScreenMode {
  KeyTable keys;
};

// The normal mode: no keys of its own.
extern const ScreenMode kCommandMode;

// A text with a run of blanks after it (a piece of a message).
struct TextPiece {
  const char* text;  // UTF-8; in the fixed message table, null ends a message's pieces
  int blanks;
};

// The program's own words.
struct ProgramTexts {
  const char* commandName;                  // "bootdesk"
  const char* title;                        // the header's title (UTF-8)
  std::span<const TextPiece> sendQuestion;  // message 3, the confirmation of a send
  const char* purpose;                      // what --help says the program changes
};

// The files the program reads and writes.
struct ProgramFiles {
  ProgramKind formatKind;                      // how the file format reads its model files
  std::span<const char* const> modelPatterns;  // its model files, in Catalogue order
  const char* selectionFile;                   // the last-selection file
  bool offersDataFile;  // the F4 cycle offers the data file after the serial ports
};

// Where the shared code asks the program what to do.
struct ProgramHooks {
  // After a printer was chosen from the list (may skip the mode list); may be null.
  void (*afterPrinterChosen)(Program& p);
  // NavLevel after going back from the settings screen.
  uint8_t (*backLevel)(const Program& p);
  // True when the chosen model is remembered in the last-selection file.
  bool (*remembersModel)(const Program& p);
  // The mode of the settings screen for the model just loaded.
  const ScreenMode& (*modeFor)(Program& p);
};

// The keys of the settings screen.
struct ProgramKeys {
  // The modes hooks.modeFor may give besides the normal one (for --help).
  std::span<const ScreenMode* const> modes;
  KeyTable own;          // the program's own keys
  KeyTable (*shared)();  // the keys both programs share, looked up last
};

struct ProgramRules {
  ProgramTexts texts;
  ProgramFiles files;
  ProgramHooks hooks;
  ProgramKeys keys;
};

// The key's binding in a table, or null.
const KeyBinding* FindKeyBinding(KeyTable table, uint16_t key);

// The tables a key of the settings screen is looked up in, in order: the
// active mode's, the program's, the shared ones.
std::array<KeyTable, 3> KeyLookup(Program& p);

// A key as the tables give it: the binding that acts (the first found) and
// what is shown for it, each field from the first binding that fills it.
struct ResolvedKey {
  const KeyBinding* binding = nullptr;  // null: bound nowhere
  KeyShow show;
};

// Looks the key up in the tables, first found first.
ResolvedKey ResolveKey(std::span<const KeyTable> tables, uint16_t key);

// True when the key acts and shows something now: it has an action and its
// availability test, if any, holds.
bool IsShownNow(Program& p, const ResolvedKey& k);

}  // namespace qb
