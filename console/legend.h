// The key legend of rows 23 and 24, drawn from what the key bindings show:
// the legend of the active mode (the mode's, the program's and the shared
// keys), or the PickList's while the list is open.
#pragma once

#include <cstdint>
#include <vector>

#include "console/program.h"

namespace qb {

// One key of a legend: its key word and what is shown for it.
struct LegendEntry {
  uint16_t key;
  KeyShow show;
};

// The legend's name of a key (UTF-8): "F1", "回车", "ESC", "上", "下", a
// printable character as itself; "" for a key it has no name for.
const char* LegendKeyName(uint16_t key);
// Erases both legend rows and leaves the cursor at the start of row 23.
void ClearLegendRows(ConsoleServices& con);
// Draws the entries that have a place, row by row: each run of yellow key
// names and colons as one text, then the white texts at their columns.
void DrawLegendEntries(ConsoleServices& con, std::vector<LegendEntry> entries);
// Every key of the lookup that acts and shows something now, each once, in
// lookup order (the active mode's keys first).
std::vector<LegendEntry> ActiveKeys(Program& p);
// The keys of the PickList as its legend shows them (the list reads its
// keys itself; these bindings have no action).
KeyTable PickListKeys();
// True while the PickList is open (it borrows the odd cursor columns).
bool PickListOpen(const Program& p);
// The legend: the PickList's while the list is open, else the active mode's.
void DrawLegend(Program& p);

}  // namespace qb
