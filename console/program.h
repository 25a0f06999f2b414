// The program-wide state of a running BOOTDESK or LIVEDSK, one plain struct per
// subsystem, owned by the main program and passed to the operations.
#pragma once

#include <cstdint>
#include <string>

#include "console/messages.h"
#include "console/program_rules.h"
#include "model/model_file.h"
#include "model/model_state.h"
#include "output/output_target.h"
#include "platform/platform.h"

namespace qb {

// Terminal and run environment.
struct TerminalState {
  uint16_t SavedCursorShape = 0;
  uint16_t SavedCursorPos = 0;
  uint32_t SavedBreakVector = 0;
  uint8_t PrinterPortCount = 0;
  uint8_t SerialPortCount = 0;
};

struct GridCursor {
  int8_t column = 0;  // 0 left, 2 right (1 and 3 while the PickList is open)
  int8_t row = 0;     // 0..13 (1..12 while the PickList is open)
  uint8_t page = 0;   // 0 or 1
};

inline constexpr int kCacheEntries = 90;

// Settings screen: cursor, caches and grid extent.
struct ScreenState {
  GridCursor cursor;
  Pos CurrentItem = kNone;
  uint16_t NameCache[kCacheEntries];
  uint16_t ValueCache[kCacheEntries];
  uint8_t PageLastSlot = 0;
  uint8_t LastItemIndex = 0;
  uint8_t SecondPageExists = 0;
  uint16_t PickTop = 0;
  const ScreenMode* mode = &kCommandMode;  // the active mode of the settings screen
  ScreenState() { InvalidateAll(); }
  // Sets every cache entry to 0xFFFF so the next drawing writes every slot.
  void InvalidateAll() {
    for (int i = 0; i < kCacheEntries; ++i) NameCache[i] = ValueCache[i] = 0xFFFF;
  }
};

// Result buffers of the line editor.
struct DialogState {
  char DataFileName[14] = "             ";  // 13 blanks
  char DataFileDir[14] = "             ";
};

// Selection screen.
struct SelectionState {
  char SelectionList[10][16] = {};
  uint8_t ListCount = 0;
  uint8_t ListSelection = 0;
};

// Main program.
struct MainState {
  uint8_t NavLevel = 0;
  uint8_t SettingsChanged = 0;
  MessageNumber ExitMessage = MsgNone;
  uint16_t GapMode = 0;
  uint16_t PatternPrinted = 0;
  bool firstPass = true;
  bool quit = false;
  bool leave = false;
  bool rememberChoice = false;  // the model chosen from the list is recorded once it loads
  std::string report;           // English lines for standard error at the end of the run
};

struct Program {
  Platform& platform;
  const ProgramRules& rules;
  TerminalState term;
  ModelState model;
  Catalogue catalogue;
  FolderListing folder;  // the current directory, listed once for the catalogue
  ScreenState screen;
  DialogState dialogs;
  SelectionState selection;
  OutputTarget output;
  MainState main;

  Program(Platform& p, const ProgramRules& r) : platform(p), rules(r) {}
  ConsoleServices& con() { return platform.console; }
  ImageView image() { return model.View(); }
};

}  // namespace qb
