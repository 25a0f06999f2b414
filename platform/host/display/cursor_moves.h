// The shortest cursor moves a terminal has: an absolute move, or a vertical
// part (row address, lines down or up, line feeds) and a horizontal one
// (column address, columns right or left, a carriage return, tabs and back
// tabs, each with a fine step after it), weighed by their lengths. Lengths
// are formatted once per terminal and size and kept in small tables, so that
// weighing a move costs a few lookups.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/display/terminal_caps.h"
#include "platform/textmode/text_screen.h"

namespace qb {

class CursorMoves {
 public:
  // Starts on a terminal; no line feed or tab is used until SetModes says so.
  void Begin(const TerminalCaps* caps);
  // The terminal's size (tab stops end at its last column).
  void SetSize(int rows, int columns);
  // lineFeeds: cud1 moves a line down (no scroll region in the way);
  // feedKeepsColumn: ... in the same column (the tty adds no return to a
  // line feed); tabs: the tab stops are every init_tabs columns and the tty
  // sends tabs as they are.
  void SetModes(bool lineFeeds, bool feedKeepsColumn, bool tabs);
  // Bytes of the shortest move from (row, column) to (y, x); row -1 when the
  // cursor's place is unknown. A move that cannot be made costs kNoMove.
  int Cost(int row, int column, int y, int x) const;
  // Appends that move; false when the terminal cannot make it.
  bool Append(std::string& out, int row, int column, int y, int x) const;

  static constexpr int kNoMove = 1000;

 private:
  // A fine step after a carriage return or tabs: none, a column address,
  // columns right or left by count, or cuf1/cub1 count times.
  enum Fine : uint8_t { kNone, kColumn, kRight, kRights, kLeft, kLefts };
  struct Horizontal {
    int cost = kNoMove;
    bool cr = false;
    uint8_t tabs = 0, backTabs = 0;
    Fine fine = kNone;
    int count = 0;
  };
  // A vertical part: none, a row address, lines down or up by count, or
  // cud1/cuu1 count times.
  enum VerticalKind : uint8_t { kStay, kRow, kDown, kDowns, kUp, kUps };
  struct Vertical {
    int cost = kNoMove;
    VerticalKind kind = kStay;
    int count = 0;
  };
  // How a whole move is made.
  enum Way : uint8_t { kAbsolute, kParts, kFeeds, kHome, kNoWay };
  struct Plan {
    int cost = kNoMove;
    Way way = kNoWay;
    Vertical v;
    Horizontal h;
  };

  Plan Best(int row, int column, int y, int x, bool costOnly) const;
  int CupLength(int y, int x) const;
  int AcrossCost(int from, int to) const;
  int UprightCost(int from, int to) const;
  Horizontal Across(int from, int to, bool allowReturn) const;
  void Fine(Horizontal* best, int base, int from, int to, const Horizontal& shape) const;
  Vertical Upright(int from, int to) const;
  int Length(const TermParam& p, int a, int b = 0) const;
  int Repeated(const std::string& s, int count) const;
  int NextTab(int x) const;
  int PreviousTab(int x) const;
  void AppendHorizontal(std::string& out, const Horizontal& h, int to) const;
  void AppendVertical(std::string& out, const Vertical& v, int to) const;
  void ClearTables();

  const TerminalCaps* caps_ = nullptr;
  int rows_ = 0, columns_ = 0;
  bool lineFeeds_ = false, feedKeepsColumn_ = false, tabs_ = false;
  // A numbered move formatted once: its length (0: not yet, 255: the
  // terminal has none) and, when short, its bytes.
  struct Formatted {
    uint8_t length = 0;
    char bytes[15];
  };
  const Formatted& Numbered(Formatted* table, int size, const TermParam& p, int n) const;
  int NumberedLength(Formatted* table, int size, const TermParam& p, int n) const;
  void AppendNumbered(std::string& out, Formatted* table, int size, const TermParam& p,
                      int n) const;
  void AppendCup(std::string& out, int y, int x) const;

  // Lengths of the absolute moves and of whole moves along a row or a
  // column, filled on first use (0: not yet known); the numbered moves.
  // They cover the screen's cells and the column just past its last one
  // (where a row's write leaves the cursor); a move beyond is weighed afresh.
  static constexpr int kTableRows = kScreenRows + 1, kTableColumns = kScreenColumns + 1;
  static constexpr int kCupStrings = 256;
  mutable uint8_t cupLength_[kTableRows][kTableColumns];
  mutable uint8_t acrossCost_[kTableColumns][kTableColumns];
  mutable uint8_t uprightCost_[kTableRows][kTableRows];
  mutable Formatted hpa_[kTableColumns], cuf_[kTableColumns], cub_[kTableColumns];
  mutable Formatted vpa_[kTableRows], cud_[kTableRows], cuu_[kTableRows];
  // Recent absolute moves and their bytes.
  struct CupString {
    int16_t y = -1, x = -1;
    Formatted f;
  };
  mutable CupString cupStrings_[kCupStrings];
};

}  // namespace qb
