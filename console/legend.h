// The key legends of rows 23 and 24: the command legend, the PickList
// legend, and the pieces other legends are built from.
#pragma once

#include <cstdint>

#include "console/program.h"

namespace qb {

// Writes a white text at a column of a legend row.
void WhiteAt(ConsoleServices& con, uint16_t column, uint16_t row, const char* text);
// Erases both legend rows and leaves the cursor at the start of row 23.
void ClearLegendRows(ConsoleServices& con);
// The page keys of a legend: yellow "上" and "下" labels formatted from
// (column, row), then the white "后" and "前" at their columns.
void DrawPageKeys(ConsoleServices& con, uint16_t column, uint16_t row, const char* labels,
                  uint16_t backColumn, uint16_t forwardColumn);
// The legend while the PickList is open.
void DrawPickLegend(Program& p);
// The legend of the settings screen's commands.
void DrawCommandLegend(Program& p);
// The command legend, or the PickList legend while the cursor column is odd.
void DrawLegend(Program& p);

}  // namespace qb
