// The key legend of gap mode on rows 23 and 24: F1, F2, F4 and F5 above, F10
// and Enter below; the reduced form keeps every other label in its place and
// leaves out F2 and F10, which gap mode ignores after a pattern was printed.
#include "bootdesk/gap_legend.h"

#include "console/colours.h"
#include "console/grid_geometry.h"
#include "console/legend.h"
#include "console/terminal.h"
#include "model/gb2312.h"

namespace qb {

// Draws the gap legend (the PickList legend while the list is open).
void DrawGapLegend(Program& p, bool full) {
  ConsoleServices& con = p.con();
  ClearLegendRows(con);
  if (p.screen.cursor.column & 1) {
    DrawPickLegend(p);
    return;
  }
  WriteText(con, kYellow);
  if (full)
    WriteFormat(con, "%-3s:%13s:%24s:%18s:", "F1", "F2", "F4", "F5");
  else
    WriteFormat(con, "%-3s:%38s:%18s:", "F1", "F4", "F5");
  WriteText(con, kWhite);
  WhiteAt(con, 5, 23, Gb("执行"));
  if (full) WhiteAt(con, 19, 23, Gb("退出"));
  WhiteAt(con, 44, 23, Gb("改变接口"));
  WhiteAt(con, 63, 23, Gb("对打印纸"));

  MoveCursor(con, 1, 24);
  WriteText(con, kYellow);
  if (full)
    WriteFormat(con, "%-3s:%13s:", "F10", Gb("回车"));
  else
    WriteFormat(con, "%17s:", Gb("回车"));
  WriteText(con, kWhite);
  if (full) WhiteAt(con, 5, 24, Gb("前"));
  WhiteAt(con, 19, 24, Gb("选择条目"));
  // The page keys as the command legend shows them.
  if (HasSecondPage(p.screen.LastItemIndex)) DrawPageKeys(con, 41, 24, "%s:%16s:", 44, 63);
}

}  // namespace qb
