// The key legends of rows 23 and 24: the command legend of the settings
// screen, the PickList legend, and the pieces other legends are built from.
#include "console/legend.h"

#include "console/colours.h"
#include "console/grid_geometry.h"
#include "console/terminal.h"
#include "model/gb2312.h"
#include "model/model_file.h"

namespace qb {

// Writes a white text at a column of a legend row.
void WhiteAt(ConsoleServices& con, uint16_t column, uint16_t row, const char* text) {
  MoveCursor(con, column, row);
  WriteText(con, text);
}

// Erases both legend rows and leaves the cursor at the start of row 23.
void ClearLegendRows(ConsoleServices& con) {
  WriteText(con, "\x1b[23;1H\x1b[K\x1b[24;1H\x1b[K\x1b[23;1H");
}

// The page keys of a legend: yellow "上" and "下" labels formatted from
// (column, row), then the white "后" and "前" at their columns.
void DrawPageKeys(ConsoleServices& con, uint16_t column, uint16_t row, const char* labels,
                  uint16_t backColumn, uint16_t forwardColumn) {
  MoveCursor(con, column, row);
  WriteText(con, kYellow);
  WriteFormat(con, labels, Gb("上"), Gb("下"));
  WriteText(con, kWhite);
  WhiteAt(con, backColumn, row, Gb("后"));
  WhiteAt(con, forwardColumn, row, Gb("前"));
}

// The legend while the PickList is open.
void DrawPickLegend(Program& p) {
  ConsoleServices& con = p.con();
  WriteText(con, kYellow);
  WriteFormat(con, "%-3s:%26s :", Gb("回车"), "ESC");
  WriteText(con, kWhite);
  WhiteAt(con, 6, 23, Gb("选择条目"));
  WhiteAt(con, 34, 23, Gb("条目"));
  Pos item = p.screen.CurrentItem;
  if (item != kNone && ValueCountOf(p.image(), item) >= 14)
    DrawPageKeys(con, 46, 23, "%-3s:%17s :", 51, 70);
}

// The legend of the settings screen's commands.
void DrawCommandLegend(Program& p) {
  ConsoleServices& con = p.con();
  const char* eject = p.rules.ejectLabel;
  WriteText(con, kYellow);
  if (eject != nullptr)
    WriteFormat(con, "%-3s:%13s:%11s:%12s:%18s:", "F1", "F2", "F3", "F4", "F5");
  else
    WriteFormat(con, "%-3s:%13s:%11s:%12s:", "F1", "F2", "F3", "F4");
  WriteText(con, kWhite);
  WhiteAt(con, 5, 23, Gb("执行"));
  WhiteAt(con, 19, 23, Gb("退出"));
  WhiteAt(con, 31, 23, Gb("缺省"));
  WhiteAt(con, 44, 23, Gb("改变接口"));
  if (eject != nullptr) WhiteAt(con, 63, 23, Gb(eject));

  MoveCursor(con, 1, 24);
  WriteText(con, kYellow);
  WriteFormat(con, "%-3s:%13s:", "F10", Gb("回车"));
  WriteText(con, kWhite);
  WhiteAt(con, 5, 24, Gb("前"));
  WhiteAt(con, 19, 24, Gb("选择条目"));
  if (HasSecondPage(p.screen.LastItemIndex)) DrawPageKeys(con, 41, 24, "%s:%16s:", 44, 63);
}

// The command legend, or the PickList legend while the cursor column is odd.
void DrawLegend(Program& p) {
  ClearLegendRows(p.con());
  if (p.screen.cursor.column & 1)
    DrawPickLegend(p);
  else
    DrawCommandLegend(p);
}

}  // namespace qb
