// Weighing and writing the shortest cursor moves.
#include "platform/host/display/cursor_moves.h"

#include <algorithm>
#include <cstring>

namespace qb {

namespace {

// Table entries: 0 not yet weighed, kAbsent for a move the terminal cannot make.
constexpr uint8_t kAbsent = 255;

// A length for a table entry.
uint8_t Entry(int length) {
  return length <= 0 || length >= kAbsent ? kAbsent : static_cast<uint8_t>(length);
}

// A table entry as a length.
int FromEntry(uint8_t entry) {
  return entry == kAbsent ? CursorMoves::kNoMove : entry;
}

// A cost for a table of costs (which may be 0): kept plus one.
uint8_t CostEntry(int cost) {
  return cost >= kAbsent - 1 ? kAbsent : static_cast<uint8_t>(cost + 1);
}

// A table entry of CostEntry as a cost.
int FromCostEntry(uint8_t entry) {
  return entry == kAbsent ? CursorMoves::kNoMove : entry - 1;
}

}  // namespace

void CursorMoves::Begin(const TerminalCaps* caps) {
  caps_ = caps;
  lineFeeds_ = feedKeepsColumn_ = tabs_ = false;
  ClearTables();
}

void CursorMoves::ClearTables() {
  std::memset(cupLength_, 0, sizeof cupLength_);
  std::memset(acrossCost_, 0, sizeof acrossCost_);
  std::memset(uprightCost_, 0, sizeof uprightCost_);
  for (Formatted* table : {hpa_, cuf_, cub_})
    for (int i = 0; i < kTableColumns; ++i) table[i].length = 0;
  for (Formatted* table : {vpa_, cud_, cuu_})
    for (int i = 0; i < kTableRows; ++i) table[i].length = 0;
  for (CupString& c : cupStrings_) c = CupString{};
}

// A numbered move with one number, formatted on first use.
const CursorMoves::Formatted& CursorMoves::Numbered(Formatted* table, int size, const TermParam& p,
                                                    int n) const {
  static const Formatted kNone{kAbsent, {}};
  if (n < 0 || n >= size) return kNone;
  Formatted& f = table[n];
  if (f.length == 0) {
    char tmp[TermParam::kMaxBytes];
    int length = p.Present() ? p.Format(tmp, n) : 0;
    f.length = Entry(length);
    if (length > 0 && length <= static_cast<int>(sizeof f.bytes))
      std::memcpy(f.bytes, tmp, static_cast<size_t>(length));
  }
  return f;
}

// The length of a numbered move, kNoMove when the terminal has none.
int CursorMoves::NumberedLength(Formatted* table, int size, const TermParam& p, int n) const {
  if (n >= size) return Length(p, n);
  return FromEntry(Numbered(table, size, p, n).length);
}

// Appends a numbered move, from its table where it is kept.
void CursorMoves::AppendNumbered(std::string& out, Formatted* table, int size, const TermParam& p,
                                 int n) const {
  const Formatted& f = Numbered(table, size, p, n);
  if (f.length != kAbsent && f.length <= sizeof f.bytes) {
    out.append(f.bytes, f.length);
  } else {
    p.Append(out, n);
  }
}

// Appends an absolute move, from the cache of recent ones where it is kept.
void CursorMoves::AppendCup(std::string& out, int y, int x) const {
  CupString& c =
      cupStrings_[(static_cast<unsigned>(y) * 131u + static_cast<unsigned>(x)) % kCupStrings];
  if (c.y != y || c.x != x) {
    char tmp[TermParam::kMaxBytes];
    int length = caps_->cup.Format(tmp, y, x);
    if (length <= 0 || length > static_cast<int>(sizeof c.f.bytes)) {
      caps_->cup.Append(out, y, x);
      return;
    }
    c.y = static_cast<int16_t>(y);
    c.x = static_cast<int16_t>(x);
    c.f.length = static_cast<uint8_t>(length);
    std::memcpy(c.f.bytes, tmp, static_cast<size_t>(length));
  }
  out.append(c.f.bytes, c.f.length);
}

void CursorMoves::SetSize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  std::memset(acrossCost_, 0, sizeof acrossCost_);
}

void CursorMoves::SetModes(bool lineFeeds, bool feedKeepsColumn, bool tabs) {
  // Only a plain tab byte: a tab sent as a sequence (ansi's CSI I) is
  // ignored by some terminals that take such entries, tmux among them.
  tabs = tabs && caps_->ht == "\t" && caps_->initTabs > 0;
  if (tabs != tabs_) std::memset(acrossCost_, 0, sizeof acrossCost_);
  std::memset(uprightCost_, 0, sizeof uprightCost_);
  lineFeeds_ = lineFeeds;
  // A cud1 other than a line feed is not the tty's to change.
  bool feed = caps_->cud1.find('\n') != std::string::npos;
  feedKeepsColumn_ = lineFeeds && (feedKeepsColumn || !feed);
  tabs_ = tabs;
}

// The length of a numbered move, through its table where the numbers fit.
int CursorMoves::Length(const TermParam& p, int a, int b) const {
  if (!p.Present()) return kNoMove;
  int n = p.Length(a, b);
  return n > 0 ? n : kNoMove;
}

// Bytes of s count times.
int CursorMoves::Repeated(const std::string& s, int count) const {
  if (s.empty()) return kNoMove;
  return std::min(kNoMove, static_cast<int>(s.size()) * count);
}

int CursorMoves::NextTab(int x) const {
  return std::min(columns_ - 1, (x / caps_->initTabs + 1) * caps_->initTabs);
}

int CursorMoves::PreviousTab(int x) const {
  return x > 0 ? (x - 1) / caps_->initTabs * caps_->initTabs : 0;
}

// Keeps the cheapest fine step from `from` to `to` after `base` bytes of
// carriage return and tabs described by shape.
void CursorMoves::Fine(Horizontal* best, int base, int from, int to,
                       const Horizontal& shape) const {
  auto consider = [&](int cost, enum Fine fine, int count) {
    if (cost >= best->cost) return;
    *best = shape;
    best->cost = cost;
    best->fine = fine;
    best->count = count;
  };
  if (from == to) return consider(base, kNone, 0);
  int d = to > from ? to - from : from - to;
  if (to > from) {
    consider(base + NumberedLength(cuf_, kTableColumns, caps_->cuf, d), kRight, d);
    consider(base + Repeated(caps_->cuf1, d), kRights, d);
  } else {
    consider(base + NumberedLength(cub_, kTableColumns, caps_->cub, d), kLeft, d);
    consider(base + Repeated(caps_->cub1, d), kLefts, d);
  }
}

// The shortest move along a row; allowReturn: a carriage return may start it.
CursorMoves::Horizontal CursorMoves::Across(int from, int to, bool allowReturn) const {
  Horizontal best;
  if (from == to) {
    best.cost = 0;
    return best;
  }
  int hpa = NumberedLength(hpa_, kTableColumns, caps_->hpa, to);
  if (hpa < best.cost) {
    best.cost = hpa;
    best.fine = kColumn;
  }
  Fine(&best, 0, from, to, Horizontal{});
  int cr = static_cast<int>(caps_->cr.size());
  Horizontal shape;
  if (allowReturn && from > 0) {
    shape.cr = true;
    Fine(&best, cr, 0, to, shape);
  }
  if (tabs_) {
    int ht = static_cast<int>(caps_->ht.size());
    for (bool afterReturn : {false, true}) {
      if (afterReturn && (!allowReturn || from == 0)) continue;
      int start = afterReturn ? 0 : from;
      Horizontal tabbed;
      tabbed.cr = afterReturn;
      int base = afterReturn ? cr : 0;
      for (int s = start; to > s && base + ht < best.cost;) {
        int next = NextTab(s);
        if (next == s) break;
        s = next;
        base += ht;
        ++tabbed.tabs;
        Fine(&best, base, s, to, tabbed);
      }
    }
    if (!caps_->cbt.empty() && to < from) {
      int cbt = static_cast<int>(caps_->cbt.size());
      Horizontal back;
      int base = 0;
      for (int s = from; to < s && base + cbt < best.cost;) {
        s = PreviousTab(s);
        base += cbt;
        ++back.backTabs;
        Fine(&best, base, s, to, back);
      }
    }
  }
  return best;
}

// The shortest move along a column.
CursorMoves::Vertical CursorMoves::Upright(int from, int to) const {
  Vertical best;
  if (from == to) {
    best.cost = 0;
    return best;
  }
  auto consider = [&](int cost, VerticalKind kind, int count) {
    if (cost >= best.cost) return;
    best.cost = cost;
    best.kind = kind;
    best.count = count;
  };
  consider(NumberedLength(vpa_, kTableRows, caps_->vpa, to), kRow, to);
  if (to > from) {
    consider(NumberedLength(cud_, kTableRows, caps_->cud, to - from), kDown, to - from);
    if (feedKeepsColumn_) consider(Repeated(caps_->cud1, to - from), kDowns, to - from);
  } else {
    consider(NumberedLength(cuu_, kTableRows, caps_->cuu, from - to), kUp, from - to);
    consider(Repeated(caps_->cuu1, from - to), kUps, from - to);
  }
  return best;
}

// The length of an absolute move.
int CursorMoves::CupLength(int y, int x) const {
  if (y >= kTableRows || x >= kTableColumns) return Length(caps_->cup, y, x);
  if (cupLength_[y][x] == 0) cupLength_[y][x] = Entry(Length(caps_->cup, y, x));
  return FromEntry(cupLength_[y][x]);
}

// The length of the shortest move along a row, through its table.
int CursorMoves::AcrossCost(int from, int to) const {
  if (from >= kTableColumns || to >= kTableColumns) return Across(from, to, true).cost;
  if (acrossCost_[from][to] == 0) acrossCost_[from][to] = CostEntry(Across(from, to, true).cost);
  return FromCostEntry(acrossCost_[from][to]);
}

// The cheapest way to make a move, among an absolute move, a vertical and a
// horizontal part, line feeds from the line's start (when a line feed may
// bring a carriage return with it) and home with parts from there. With
// costOnly the parts are weighed from the tables and not kept.
CursorMoves::Plan CursorMoves::Best(int row, int column, int y, int x, bool costOnly) const {
  Plan best;
  if (row == y && column == x) {
    best.cost = 0;
    best.way = kParts;
    return best;
  }
  best.cost = CupLength(y, x);
  best.way = best.cost < kNoMove ? kAbsolute : kNoWay;
  // The ways are weighed by the horizontal parts' costs from the table (which
  // keeps none past 253 bytes: such a part never beats the absolute move a
  // terminal we drive has); the part of the way chosen is worked out once,
  // at the end.
  int bestFrom = -1;
  auto consider = [&](Way way, int extra, const Vertical& v, int from) {
    if (extra + v.cost >= best.cost) return;
    Horizontal h;
    h.cost = AcrossCost(from, x);
    int cost = extra + v.cost + h.cost;
    if (cost >= best.cost) return;
    best = Plan{cost, way, v, h};
    bestFrom = from;
  };
  if (row >= 0) {
    consider(kParts, 0, Upright(row, y), column);
    if (y > row && lineFeeds_ && !feedKeepsColumn_ && !caps_->cud1.empty()) {
      Vertical feeds{Repeated(caps_->cud1, y - row), kDowns, y - row};
      consider(kFeeds, static_cast<int>(caps_->cr.size()), feeds, 0);
    }
  }
  if (!caps_->home.empty()) consider(kHome, static_cast<int>(caps_->home.size()), Upright(0, y), 0);
  if (!costOnly && bestFrom >= 0) best.h = Across(bestFrom, x, true);
  return best;
}

// The length of the shortest move along a column, through its table.
int CursorMoves::UprightCost(int from, int to) const {
  if (from >= kTableRows || to >= kTableRows) return Upright(from, to).cost;
  if (uprightCost_[from][to] == 0) uprightCost_[from][to] = CostEntry(Upright(from, to).cost);
  return FromCostEntry(uprightCost_[from][to]);
}

// The same choice as Best, from the tables alone.
int CursorMoves::Cost(int row, int column, int y, int x) const {
  if (row == y && column == x) return 0;
  if (y >= kTableRows || x >= kTableColumns || column >= kTableColumns || row >= kTableRows)
    return std::min(Best(row, column, y, x, true).cost, static_cast<int>(kNoMove));
  // Along the row: an absolute move or the row's own (home and line feeds
  // only leave it).
  if (row == y) return std::min({CupLength(y, x), AcrossCost(column, x), int{kNoMove}});
  int best = CupLength(y, x);
  if (row >= 0) {
    best = std::min(best, UprightCost(row, y) + AcrossCost(column, x));
    if (y > row && lineFeeds_ && !feedKeepsColumn_ && !caps_->cud1.empty())
      best = std::min(best, static_cast<int>(caps_->cr.size()) + Repeated(caps_->cud1, y - row) +
                                AcrossCost(0, x));
  }
  if (!caps_->home.empty() && row != y)
    best =
        std::min(best, static_cast<int>(caps_->home.size()) + UprightCost(0, y) + AcrossCost(0, x));
  return std::min(best, static_cast<int>(kNoMove));
}

void CursorMoves::AppendHorizontal(std::string& out, const Horizontal& h, int to) const {
  if (h.cr) out += caps_->cr;
  for (int i = 0; i < h.tabs; ++i) out += caps_->ht;
  for (int i = 0; i < h.backTabs; ++i) out += caps_->cbt;
  switch (h.fine) {
    case kColumn:
      AppendNumbered(out, hpa_, kTableColumns, caps_->hpa, to);
      break;
    case kRight:
      AppendNumbered(out, cuf_, kTableColumns, caps_->cuf, h.count);
      break;
    case kLeft:
      AppendNumbered(out, cub_, kTableColumns, caps_->cub, h.count);
      break;
    case kRights:
      for (int i = 0; i < h.count; ++i) out += caps_->cuf1;
      break;
    case kLefts:
      for (int i = 0; i < h.count; ++i) out += caps_->cub1;
      break;
    case kNone:
      break;
  }
}

void CursorMoves::AppendVertical(std::string& out, const Vertical& v, int to) const {
  switch (v.kind) {
    case kRow:
      AppendNumbered(out, vpa_, kTableRows, caps_->vpa, to);
      break;
    case kDown:
      AppendNumbered(out, cud_, kTableRows, caps_->cud, v.count);
      break;
    case kUp:
      AppendNumbered(out, cuu_, kTableRows, caps_->cuu, v.count);
      break;
    case kDowns:
      for (int i = 0; i < v.count; ++i) out += caps_->cud1;
      break;
    case kUps:
      for (int i = 0; i < v.count; ++i) out += caps_->cuu1;
      break;
    case kStay:
      break;
  }
}

bool CursorMoves::Append(std::string& out, int row, int column, int y, int x) const {
  Plan p = Best(row, column, y, x, false);
  switch (p.way) {
    case kAbsolute:
      AppendCup(out, y, x);
      return true;
    case kFeeds:
      out += caps_->cr;
      AppendVertical(out, p.v, y);
      AppendHorizontal(out, p.h, x);
      return true;
    case kHome:
      out += caps_->home;
      [[fallthrough]];
    case kParts:
      AppendVertical(out, p.v, y);
      AppendHorizontal(out, p.h, x);
      return true;
    case kNoWay:
      break;
  }
  return false;
}

}  // namespace qb
