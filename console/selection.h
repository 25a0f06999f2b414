// The model selection screen: the printer list (NavLevel 0) and the mode list (NavLevel 1).
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

// Start columns of the five slots of a list row.
inline constexpr uint8_t kListColumns[5] = {3, 18, 33, 48, 63};

// What PickFromList returns besides a slot index.
inline constexpr int kPickNone = -1;  // Esc
inline constexpr int kPickBack = -2;  // F10 on the mode list

// One step of the selection: CatalogueOk, NoMemory, NoModelFiles or SelectionCancelled.
uint8_t RunSelection(Program& p, bool firstPass);
// Clears the work area and draws the title, the frame and the key legend of the level.
void DrawSelectionFrame(Program& p, uint8_t level);
// Shows the SelectionList and runs its key loop: a slot index, kPickNone or kPickBack.
int PickFromList(Program& p);
// Moves the highlight by step (taken as an unsigned 8-bit index), or beeps.
void MoveListSelection(Program& p, int8_t step);
// Swaps the colours of the 15 cells of the slot at ListSelection.
void HighlightListEntry(Program& p);

}  // namespace qb
