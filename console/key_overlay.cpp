// The key overlay: a double-line frame like the PickList's, centred over the
// grid rows 4-17, a yellow key name and a white text per line. The rows it
// covers are read cell by cell before it is drawn and written back through
// the console stream afterwards, whole rows from column 1 in their own
// colours, so that every character is shown again as it was.
#include "console/key_overlay.h"

#include <algorithm>

#include "console/colours.h"
#include "console/grid_geometry.h"
#include "console/legend.h"
#include "console/terminal.h"
#include "model/gb2312.h"

namespace qb {

namespace {

constexpr int kMaxLines = kRowsPerColumn - 2;  // the frame stays on the grid rows
constexpr int kKeyCells = 10;                  // the key column, blanks included
constexpr int kMargin = 2;                     // blanks inside the frame on each side
constexpr int kBorderRun = 4;                  // frame bytes before and after a border text
constexpr int kScreenWidth = 80;
const char* const kTitle = "按键说明";
const char* const kHint = "按任意键返回";

// Cells a GB2312 text takes (one byte, one cell).
int CellsOf(const std::string& text) {
  return static_cast<int>(text.size());
}

// The ANSI colour number of a PC colour (red and blue trade places).
int AnsiColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// The rendition sequence that gives an attribute byte from scratch.
std::string SgrOf(uint8_t attr) {
  std::string s = "\x1b[0;3" + std::to_string(AnsiColour(attr & 7)) + ";4" +
                  std::to_string(AnsiColour((attr >> 4) & 7));
  if (attr & 0x08) s += ";1";
  if (attr & 0x80) s += ";5";
  return s + "m";
}

// The cells of whole screen rows, as the video BIOS reads them.
struct SavedRows {
  uint16_t first = 0;
  std::vector<uint16_t> cells;  // attribute high byte, character low byte
};

// Reads rows first..last, every column.
SavedRows SaveRows(ConsoleServices& con, uint16_t first, uint16_t last) {
  SavedRows saved{first, {}};
  for (uint16_t row = first; row <= last; ++row)
    for (uint16_t x = 0; x < kScreenWidth; ++x) {
      con.SetCursorPosition(static_cast<uint16_t>(((row - 1) << 8) | x));
      saved.cells.push_back(con.ReadCellAtCursor());
    }
  return saved;
}

// Writes the saved rows back through the stream, a colour change wherever the
// attribute changes; control bytes, which the stream would act on, are put
// back with the video BIOS after their row.
void RestoreRows(ConsoleServices& con, const SavedRows& saved) {
  size_t rows = saved.cells.size() / kScreenWidth;
  for (size_t r = 0; r < rows; ++r) {
    uint16_t row = static_cast<uint16_t>(saved.first + r);
    const uint16_t* cells = saved.cells.data() + r * kScreenWidth;
    std::string bytes;
    int attr = -1;
    for (int x = 0; x < kScreenWidth; ++x) {
      uint8_t ch = static_cast<uint8_t>(cells[x] & 0xFF), a = static_cast<uint8_t>(cells[x] >> 8);
      if (a != attr) bytes += SgrOf(a);
      attr = a;
      bytes += ch < 0x20 ? ' ' : static_cast<char>(ch);
    }
    MoveCursor(con, 1, row);
    WriteText(con, bytes);
    for (int x = 0; x < kScreenWidth; ++x) {
      uint8_t ch = static_cast<uint8_t>(cells[x] & 0xFF);
      if (ch >= 0x20) continue;
      con.SetCursorPosition(static_cast<uint16_t>(((row - 1) << 8) | x));
      con.WriteCellAtCursor(ch, static_cast<uint8_t>(cells[x] >> 8));
    }
  }
  WriteText(con, "\x1b[0m");
}

// A border row: the corner, frame bytes around a yellow text, the other corner.
void DrawBorder(ConsoleServices& con, uint16_t column, uint16_t row, int width, char left,
                const char* text, char right) {
  std::string gb = Gb(text);
  int after = width - 2 - kBorderRun - 2 - CellsOf(gb);
  MoveCursor(con, column, row);
  WriteText(con, std::string(1, left) + std::string(kBorderRun, '\xCD') + " ");
  WriteText(con, kHeadingColour);
  WriteText(con, gb);
  WriteText(con, kTextColour);
  WriteText(con, " " + std::string(std::max(after, 0), '\xCD') + std::string(1, right));
}

// One line inside the frame: the key in yellow, its text in white, blanks to
// the frame (the keys and texts are ours and fit: a test holds them to it).
void DrawLine(ConsoleServices& con, uint16_t column, uint16_t row, int width,
              const OverlayLine& line) {
  int textCells = width - 2 - 2 * kMargin - kKeyCells;
  MoveCursor(con, column, row);
  WriteText(con, "\xBA" + std::string(kMargin, ' '));
  WriteText(con, kKeyColour);
  WriteText(con, line.keys);
  WriteText(con, kTextColour);
  WriteText(con, std::string(kKeyCells - CellsOf(line.keys), ' ') + line.text +
                     std::string(textCells - CellsOf(line.text) + kMargin, ' ') + "\xBA");
}

// The frame's width: the longest line or border text and the frame.
int FrameWidth(const std::vector<OverlayLine>& lines) {
  int inner = 2 * kBorderRun + 2 + std::max(CellsOf(Gb(kTitle)), CellsOf(Gb(kHint)));
  for (const OverlayLine& l : lines)
    inner = std::max(inner, 2 * kMargin + kKeyCells + CellsOf(l.text));
  return inner + 2;
}

}  // namespace

// The keys of the lookup that act now and carry an overlay text.
std::vector<OverlayLine> OverlayLines(Program& p) {
  std::vector<OverlayLine> lines;
  for (const LegendEntry& e : ActiveKeys(p)) {
    const HelpLine& o = e.show.overlay;
    if (o.text == nullptr) continue;
    lines.push_back({Gb(o.keys != nullptr ? o.keys : LegendKeyName(e.key)), Gb(o.text)});
  }
  return lines;
}

// Saves the covered rows and the cursor, draws, waits, restores.
void ShowKeyOverlay(Program& p) {
  ConsoleServices& con = p.con();
  std::vector<OverlayLine> lines = OverlayLines(p);
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  int count = static_cast<int>(lines.size());
  int width = FrameWidth(lines);
  uint16_t column = static_cast<uint16_t>((kScreenWidth - width) / 2 + 1);
  uint16_t top = static_cast<uint16_t>(kFirstGridRow + (kMaxLines - count) / 2);
  uint16_t bottom = static_cast<uint16_t>(top + count + 1);

  uint16_t cursor = con.GetCursorPosition();
  SavedRows saved = SaveRows(con, top, bottom);
  // The frame is white: the screens always leave the colour at white.
  DrawBorder(con, column, top, width, '\xC9', kTitle, '\xBB');
  for (int i = 0; i < count; ++i)
    DrawLine(con, column, static_cast<uint16_t>(top + 1 + i), width, lines[i]);
  DrawBorder(con, column, bottom, width, '\xC8', kHint, '\xBC');

  ReadKey(con);  // whatever it is, it only closes the overlay
  RestoreRows(con, saved);
  con.SetCursorPosition(cursor);
}

}  // namespace qb
