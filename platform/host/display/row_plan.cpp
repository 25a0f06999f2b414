// The shortest path over a row's glyphs: states per glyph (the pen, and the
// erase the paint is inside), each reached at the least cost found.
#include "platform/host/display/row_plan.h"

#include <algorithm>

namespace qb {

namespace {

// At most this many ends are tried for an erase from one glyph.
constexpr int kEraseEnds = 4;
// A move over glyphs that need nothing may stop this many glyphs short of
// the next that does, to write them again (a tab stop just before it).
constexpr int kReprintBefore = 2;

}  // namespace

// True when glyph v needs nothing from this paint in state s: it shows
// right (an erase has made it the blank it should be), or is left for later.
bool RowPlanner::Ok(int v, const State& s) const {
  if (allowed_ != nullptr && !allowed_[v]) return true;
  if (v < s.eraseEnd) return Blank(v, s.erasePen);
  return !units_[v].must;
}

// The first glyph from u on that this paint must write, n_ for none.
int RowPlanner::NextMust(int u, const State& s) const {
  int end = std::min(static_cast<int>(s.eraseEnd), n_);
  if (u >= end) return next_[u];
  // Inside the erase: text, or blanks of another background.
  int v = nextText_[u];
  int shade = Shade(s.erasePen);
  for (int b = anyBlank_[u]; b < v && b < end; b = anyBlank_[blankRun_[b]]) {
    if (units_[b].background == shade) continue;
    for (int c = b; c < blankRun_[b]; ++c)
      if (allowed_ == nullptr || allowed_[c]) return c;
  }
  return v < end ? v : next_[end];
}

// The tables the search reads: per glyph, the next that must be written,
// the runs of blanks and of repeatable glyphs.
void RowPlanner::Prepare() {
  const RowUnit* u = units_;
  auto must = [&](int v) { return u[v].must && (allowed_ == nullptr || allowed_[v]); };
  next_[n_] = nextBlank_[n_] = anyBlank_[n_] = nextText_[n_] = n_;
  bytes_[n_] = 0;
  for (int v = n_ - 1; v >= 0; --v) {
    next_[v] = must(v) ? v : next_[v + 1];
    bool text = !u[v].blank && (allowed_ == nullptr || allowed_[v]);
    nextText_[v] = text ? v : nextText_[v + 1];
    nextBlank_[v] = must(v) && u[v].blank ? v : nextBlank_[v + 1];
    anyBlank_[v] = u[v].blank ? v : anyBlank_[v + 1];
    shade_[u[v].attr] = u[v].background;
    bool blankOn =
        v + 1 < n_ && u[v].blank && u[v + 1].blank && u[v + 1].background == u[v].background;
    blankRun_[v] = blankOn ? blankRun_[v + 1] : v + 1;
    bool sameOn = v + 1 < n_ && u[v + 1].width == 1 &&
                  (u[v].blank ? blankOn : u[v + 1].code == u[v].code && u[v + 1].attr == u[v].attr);
    sameRun_[v] = sameOn ? sameRun_[v + 1] : v;
    lastMust_[v] = !sameOn                 ? -1
                   : lastMust_[v + 1] >= 0 ? lastMust_[v + 1]
                   : must(v + 1)           ? v + 1
                                           : -1;
    // what writing the glyphs from here to the next that must be written takes
    bytes_[v] = must(v) ? 0 : u[v].bytes + bytes_[v + 1];
  }
}

// Bytes of writing again the glyphs from `from` to `to` (which need
// nothing), repeats left aside.
int RowPlanner::Reprint(int from, int to) const {
  return bytes_[from] - bytes_[to];
}
// True where an erase may start: the row's first glyph, and where a run of
// glyphs to be written, of blanks or of text begins (an erase from inside a
// run costs the same or more).
bool RowPlanner::EraseStart(int u) const {
  if (u == 0) return true;
  const RowUnit &a = units_[u - 1], &b = units_[u];
  return a.must != b.must || a.blank != b.blank;
}

// The column just past a glyph's end (unit n_: past the last glyph).
int RowPlanner::EndOf(int unit) const {
  if (unit < n_) return units_[unit].x;
  return units_[n_ - 1].x + units_[n_ - 1].width;
}

// Keeps s as a way to reach glyph u when it is the cheapest of its kind.
// States at the glyph being worked on are only added to, never replaced:
// others may already have been reached from them.
void RowPlanner::Offer(int u, State s) {
  if (s.eraseEnd <= u && !s.fresh) {
    s.eraseEnd = 0;
    s.erasePen = -1;
  }
  State* row = states_[u];
  int& count = counts_[u];
  int worst = -1;
  for (int k = 0; k < count; ++k) {
    State& t = row[k];
    if (t.pen == s.pen && t.erasePen == s.erasePen && t.eraseEnd == s.eraseEnd &&
        t.fresh == s.fresh) {
      if (s.cost < t.cost) t = s;
      return;
    }
    if (!t.fresh && (worst < 0 || t.cost > row[worst].cost)) worst = k;
  }
  if (count < kStates) {
    row[count++] = s;
  } else if (!s.fresh && worst >= 0 && s.cost < row[worst].cost) {
    row[worst] = s;
  }
}

// Erases from glyph u, in the pen the paint has or in the look of the
// first blank to be written: to the line's end, or to the end of a run of
// blanks of that background.
void RowPlanner::Erases(int u, int k) {
  const State s = states_[u][k];
  int first = n_;
  for (int v = u; v < s.eraseEnd && v < n_ && first == n_; ++v)
    if (units_[v].blank && !Ok(v, s)) first = v;
  if (first == n_) first = nextBlank_[std::max(u, static_cast<int>(s.eraseEnd))];
  if (first >= n_) return;
  int attr = units_[first].attr;
  int q = Shade(s.pen) == units_[first].background ? s.pen : attr;
  int base = s.cost + costs_->Change(s.pen, q);
  State e = s;
  e.pen = static_cast<int16_t>(q);
  e.erasePen = static_cast<int16_t>(q);
  e.fresh = true;
  e.fromUnit = static_cast<int16_t>(u);
  e.fromState = static_cast<int8_t>(k);
  if (int el = costs_->ClearToEnd(q, units_[u].x); el > 0) {
    e.eraseEnd = static_cast<uint8_t>(n_);
    e.cost = base + el;
    e.op = RowOp::kClearToEnd;
    Offer(u, e);
  }
  int shade = units_[first].background;
  int ends = 0;
  for (int v = first; v < n_ && ends < kEraseEnds; v = anyBlank_[blankRun_[v]]) {
    if (units_[v].background != shade) continue;
    int end = blankRun_[v];
    int cost = costs_->Erase(q, EndOf(end) - units_[u].x);
    if (cost <= 0) break;
    ++ends;
    e.eraseEnd = static_cast<uint8_t>(end);
    e.count = static_cast<uint8_t>(end);
    e.cost = base + cost;
    e.op = RowOp::kErase;
    Offer(u, e);
  }
}

// Writes glyph u (a blank in the pen the paint has where its background is
// the blank's), and repeats it over the same glyphs after it: to the last
// that must be written, or to the run's end.
void RowPlanner::Write(int u, int k, int must) {
  const State s = states_[u][k];
  const RowUnit& g = units_[u];
  int pen = g.blank && Shade(s.pen) == g.background ? s.pen : g.attr;
  // A glyph that needs nothing is written again only where that takes no
  // change of look and saves a move: close to the next glyph to write, or
  // where a repeat from it reaches that glyph.
  if (u < must && pen != s.pen) return;
  State w = s;
  w.pen = static_cast<int16_t>(pen);
  w.fresh = false;
  w.fromUnit = static_cast<int16_t>(u);
  w.fromState = static_cast<int8_t>(k);
  w.cost = s.cost + costs_->Change(s.pen, pen) + g.bytes;
  w.op = RowOp::kWrite;
  Offer(u + 1, w);
  if (!g.repeatable || sameRun_[u] == u) return;
  int ends[2] = {lastMust_[u], sameRun_[u]};
  for (int i = 0; i < 2; ++i) {
    int v = ends[i];
    if (v <= u || (i == 1 && v == ends[0])) continue;
    int cost = costs_->Repeat(g.x + 1, v - u);
    if (cost <= 0 && v - u > 1) cost = costs_->Repeat(g.x + 1, --v - u);
    if (cost <= 0) continue;
    State r = w;
    r.cost = w.cost + cost;
    r.op = RowOp::kRepeat;
    r.count = static_cast<uint8_t>(v - u);
    Offer(v + 1, r);
  }
}

// The paint may end at glyph u: kept when it is the cheapest with what follows.
void RowPlanner::Leave(int u, int k) {
  int total = states_[u][k].cost + costs_->Leave(EndOf(u), true);
  if (bestUnit_ < 0 || total < bestTotal_) {
    bestTotal_ = total;
    bestUnit_ = u;
    bestState_ = k;
  }
}

// The ways on from state k at glyph u: the end, when nothing is left to
// write; erases; moves over the glyphs that need nothing, to the next one
// that does or to one of the few before it where moving there and writing
// them again is shorter; writing the glyph, when it must be written or
// writing it and the glyphs up to the next that must is shorter than the move.
void RowPlanner::Expand(int u, int k) {
  const State& s = states_[u][k];
  int must = u < n_ ? NextMust(u, s) : n_;
  if (must >= n_) {
    Leave(u, k);
    return;
  }
  if (!s.fresh && EraseStart(u)) Erases(u, k);
  int direct = must > u ? costs_->Across(units_[u].x, units_[must].x) : 0;
  for (int to = must; to > u && to >= must - kReprintBefore; --to) {
    int move = to == must ? direct : costs_->Across(units_[u].x, units_[to].x);
    if (to < must && move + Reprint(to, must) >= direct) continue;
    State m = states_[u][k];
    m.cost += move;
    m.fresh = false;
    m.fromUnit = static_cast<int16_t>(u);
    m.fromState = static_cast<int8_t>(k);
    m.op = RowOp::kMove;
    Offer(to, m);
  }
  if (u == must || Reprint(u, must) < direct) Write(u, k, must);
}

// A paint that starts with a move to glyph j.
void RowPlanner::Start(int j, int pen) {
  State s{};  // no erase, op kMove
  s.pen = static_cast<int16_t>(pen);
  s.erasePen = -1;
  s.fromUnit = -1;
  s.cost = costs_->Enter(units_[j].x);
  Offer(j, s);
}

bool RowPlanner::Plan(const RowUnit* units, int n, int pen, const bool* allowed, RowCosts& costs,
                      RowPaint* out) {
  units_ = units;
  n_ = std::min(n, kMaxRowUnits);
  allowed_ = allowed;
  costs_ = &costs;
  entryShade_ = costs.Background(kEntryPen);
  Prepare();
  if (next_[0] >= n_) return false;
  std::fill(counts_, counts_ + n_ + 1, 0);
  bestUnit_ = -1;
  // The paint starts at its first glyph to write, or, where the glyphs
  // begin at the line's start (which a carriage return reaches), there, to
  // write the few before it again.
  Start(next_[0], pen);
  if (next_[0] > 0 && units[0].x == 0) Start(0, pen);
  for (int u = 0; u <= n_; ++u)
    for (int k = 0; k < counts_[u]; ++k) Expand(u, k);
  if (bestUnit_ < 0) return false;
  Steps(out);
  const State& end = states_[bestUnit_][bestState_];
  out->cost = end.cost;
  out->pen = end.pen;
  out->endX = EndOf(bestUnit_);
  return true;
}

// The steps that lead to the best end, first to last: the path is walked
// back once to count them and once to write them in place.
void RowPlanner::Steps(RowPaint* out) const {
  int count = 0;
  for (int u = bestUnit_, k = bestState_; u >= 0;) {
    const State& s = states_[u][k];
    count += s.op == RowOp::kRepeat ? 2 : 1;
    int fu = s.fromUnit, fk = s.fromState;
    u = fu;
    k = fk;
  }
  count = std::min(count, RowPaint::kMaxSteps);
  out->count = count;
  int at = count;
  for (int u = bestUnit_, k = bestState_; u >= 0 && at > 0;) {
    const State& s = states_[u][k];
    switch (s.op) {
      case RowOp::kMove:
        out->steps[--at] = RowStep{RowOp::kMove, static_cast<uint8_t>(u), 0, 0, 0};
        break;
      case RowOp::kRepeat:
        out->steps[--at] = RowStep{RowOp::kRepeat, static_cast<uint8_t>(s.fromUnit), s.count, 0, 0};
        if (at == 0) break;
        [[fallthrough]];
      case RowOp::kWrite:
        out->steps[--at] = RowStep{RowOp::kWrite, static_cast<uint8_t>(s.fromUnit), 0, 0, 0};
        break;
      case RowOp::kErase:
      case RowOp::kClearToEnd:
        out->steps[--at] = RowStep{s.op, static_cast<uint8_t>(u), s.eraseEnd, s.erasePen,
                                   static_cast<int16_t>(Shade(s.erasePen))};
        break;
    }
    int fu = s.fromUnit, fk = s.fromState;
    u = fu;
    k = fk;
  }
}

void RowPlanner::Apply(const RowPaint& paint, RowUnit* units, int n) {
  for (int i = 0; i < paint.count; ++i) {
    const RowStep& step = paint.steps[i];
    switch (step.op) {
      case RowOp::kWrite:
        units[step.unit].must = false;
        break;
      case RowOp::kRepeat:
        for (int v = step.unit + 1; v <= step.unit + step.count && v < n; ++v)
          units[v].must = false;
        break;
      case RowOp::kErase:
      case RowOp::kClearToEnd:
        for (int v = step.unit; v < std::min(static_cast<int>(step.count), n); ++v)
          units[v].must = !(units[v].blank && units[v].background == step.background);
        break;
      case RowOp::kMove:
        break;
    }
  }
}

}  // namespace qb
