// Terminal output with the shortest moves and look changes.
#include "platform/host/display/terminal_writer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/host/terminal/write_all.h"

namespace qb {

namespace {

// Where the plain SGR sequence (ESC [ digits and semicolons m) that ends s
// starts, or npos when s does not end with one.
size_t PlainSgrAtEnd(const std::string& s) {
  size_t at = s.rfind("\x1b[");
  if (at == std::string::npos || s.size() < at + 3 || s.back() != 'm') return std::string::npos;
  for (size_t i = at + 2; i + 1 < s.size(); ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return std::string::npos;
  return at;
}

// Appends an attribute sequence to a look change; two plain SGR sequences in
// a row become one, their parameters joined (an empty one stands for 0).
void AppendSgr(std::string& change, const std::string& piece) {
  size_t tail = PlainSgrAtEnd(change);
  if (tail == std::string::npos || PlainSgrAtEnd(piece) != 0) {
    change += piece;
    return;
  }
  auto params = [](const std::string& s, size_t from) {
    std::string p = s.substr(from + 2, s.size() - from - 3);
    return p.empty() ? std::string("0") : p;
  };
  std::string joined = params(change, tail) + ";" + params(piece, 0);
  change.resize(tail);
  change += "\x1b[" + joined + "m";
}

}  // namespace

void TerminalWriter::Begin(const TerminalCaps* caps, int rows, int columns) {
  caps_ = caps;
  out_.clear();
  out_.reserve(16384);
  for (auto& side : haveColour_)
    for (bool& have : side) have = false;
  std::fill(std::begin(eraseCost_), std::end(eraseCost_), int16_t{-1});
  std::fill(std::begin(repeatCost_), std::end(repeatCost_), int16_t{-1});
  moves_.Begin(caps);
  SetSize(rows, columns);
  Forget();
  // rep takes the character as its first parameter and writes it first: what
  // follows it repeats the character before, whichever it was.
  char a[TermParam::kMaxBytes], b[TermParam::kMaxBytes];
  int na = caps->rep.Format(a, 'A', 3), nb = caps->rep.Format(b, 'B', 3);
  canRepeat_ = na > 1 && na == nb && a[0] == 'A' && b[0] == 'B' &&
               std::memcmp(a + 1, b + 1, static_cast<size_t>(na - 1)) == 0;
}

void TerminalWriter::SetSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  row_ = column_ = -1;
  moves_.SetSize(rows, columns);
  SetLineFeeds(!caps_->csr.Present());
}

void TerminalWriter::Forget() {
  row_ = column_ = -1;
  lookKnown_ = false;
  acsKnown_ = false;
  cursorShown_ = -1;
  SetLineFeeds(!caps_->csr.Present());
}

void TerminalWriter::SetLineFeeds(bool on) {
  lineFeeds_ = on;
  moves_.SetModes(lineFeeds_, feedKeepsColumn_, tabs_);
}

void TerminalWriter::SetOutputModes(bool feedKeepsColumn, bool tabs) {
  feedKeepsColumn_ = feedKeepsColumn;
  tabs_ = tabs;
  moves_.SetModes(lineFeeds_, feedKeepsColumn_, tabs_);
}

// A scroll region left by another program would turn a line feed at its
// bottom into a scroll: the region is set to the whole terminal, which
// also homes the cursor.
void TerminalWriter::ResetScrollRegion() {
  if (lineFeeds_ || !caps_->csr.Present()) return;
  caps_->csr.Append(out_, 0, rows_ - 1);
  row_ = column_ = -1;
  SetLineFeeds(true);
}

int TerminalWriter::MoveCost(int y, int x) const {
  return moves_.Cost(row_, column_, y, x);
}

int TerminalWriter::MoveCostFrom(int fromY, int fromX, int y, int x) const {
  return moves_.Cost(fromY, fromX, y, x);
}

void TerminalWriter::MoveTo(int y, int x) {
  if (row_ == y && column_ == x) return;
  if (!moves_.Append(out_, row_, column_, y, x)) {
    row_ = column_ = -1;
    return;
  }
  row_ = y;
  column_ = x;
}

void TerminalWriter::AppendColour(std::string& out, bool foreground, int pcColour) const {
  int side = foreground ? 0 : 1;
  std::string& bytes = colourBytes_[side][pcColour & 15];
  if (!haveColour_[side][pcColour & 15]) {
    const TermParam& ansi = foreground ? caps_->setaf : caps_->setab;
    const TermParam& pc = foreground ? caps_->setf : caps_->setb;
    bytes.clear();
    if (ansi.Present()) {
      ansi.Append(bytes, AnsiColour(pcColour));
    } else {
      pc.Append(bytes, pcColour);
    }
    haveColour_[side][pcColour & 15] = true;
  }
  AppendSgr(out, bytes);
}

// The bytes that take the terminal from look `from` (unknown when not
// known) to want; reset tells whether they start with sgr0.
std::string TerminalWriter::LookChange(const Look& now, bool known, const Look& want,
                                       bool* reset) const {
  *reset = !known || (now.bold && !want.bold) || (now.reverse && !want.reverse) ||
           (want.fg < 0 && now.fg >= 0) || (want.bg < 0 && now.bg >= 0);
  Look from = *reset ? Look{} : now;
  std::string change = *reset ? caps_->sgr0 : std::string();
  if (want.bold && !from.bold) AppendSgr(change, caps_->bold);
  if (want.reverse && !from.reverse) AppendSgr(change, caps_->rev);
  if (want.fg >= 0 && want.fg != from.fg) AppendColour(change, true, want.fg);
  if (want.bg >= 0 && want.bg != from.bg) AppendColour(change, false, want.bg);
  return change;
}

int TerminalWriter::LookCost(const Look& want) const {
  if (lookKnown_ && look_ == want) return 0;
  bool reset = false;
  return static_cast<int>(LookChange(look_, lookKnown_, want, &reset).size());
}

int TerminalWriter::LookCostBetween(const Look& from, const Look& want) const {
  if (from == want) return 0;
  bool reset = false;
  return static_cast<int>(LookChange(from, true, want, &reset).size());
}

void TerminalWriter::SetLook(const Look& want) {
  if (lookKnown_ && look_ == want) return;
  bool reset = false;
  out_ += LookChange(look_, lookKnown_, want, &reset);
  if (reset) {
    // sgr0 may or may not leave the line-drawing set: say so explicitly next time.
    acsKnown_ = caps_->sgr0EndsAcs;
    acs_ = false;
  }
  look_ = want;
  lookKnown_ = true;
}

void TerminalWriter::SetAcs(bool on) {
  if (acsKnown_ && acs_ == on) return;
  out_ += on ? caps_->smacs : caps_->rmacs;
  acs_ = on;
  acsKnown_ = true;
}

// The cursor's place after the last column depends on the terminal (it wraps
// at once, or at the next character): it counts as unknown there.
void TerminalWriter::Put(const char* bytes, size_t count, int columns) {
  out_.append(bytes, count);
  if (row_ < 0) return;
  column_ += columns;
  if (column_ >= columns_) row_ = column_ = -1;
}

void TerminalWriter::ClearScreen() {
  out_ += caps_->clear;
  row_ = 0;
  column_ = 0;
}

bool TerminalWriter::ClearToLineEnd() {
  if (caps_->el.empty()) return false;
  out_ += caps_->el;
  return true;
}

int TerminalWriter::EraseCost(int count) const {
  if (!caps_->ech.Present()) return 0;
  bool cached = count >= 0 && count < kCostTable;
  if (cached && eraseCost_[count] >= 0) return eraseCost_[count];
  char tmp[TermParam::kMaxBytes];
  int n = caps_->ech.Format(tmp, count);
  if (cached) eraseCost_[count] = static_cast<int16_t>(n);
  return n;
}

bool TerminalWriter::EraseCells(int count) {
  if (!caps_->ech.Present()) return false;
  caps_->ech.Append(out_, count);
  return true;
}

// The repeat part of rep for count more characters, into buf; its length.
int TerminalWriter::FormatRepeat(char* buf, int count) const {
  if (!canRepeat_ || count < 1) return 0;
  char full[TermParam::kMaxBytes];
  int n = caps_->rep.Format(full, 'A', count + 1);
  if (n <= 1) return 0;
  std::memcpy(buf, full + 1, static_cast<size_t>(n - 1));
  return n - 1;
}

int TerminalWriter::RepeatCost(int count) const {
  bool cached = count >= 0 && count < kCostTable;
  if (cached && repeatCost_[count] >= 0) return repeatCost_[count];
  char tmp[TermParam::kMaxBytes];
  int n = FormatRepeat(tmp, count);
  if (cached) repeatCost_[count] = static_cast<int16_t>(n);
  return n;
}

bool TerminalWriter::Repeat(int count) {
  char tmp[TermParam::kMaxBytes];
  int n = FormatRepeat(tmp, count);
  if (n == 0) return false;
  Put(tmp, static_cast<size_t>(n), count);
  return true;
}

bool TerminalWriter::InsertBlank() {
  if (!caps_->ich1.empty()) {
    out_ += caps_->ich1;
  } else if (caps_->ich.Present()) {
    caps_->ich.Append(out_, 1);
  } else {
    return false;
  }
  return true;
}

void TerminalWriter::ShowCursor(bool shown) {
  int want = shown ? 1 : 0;
  if (cursorShown_ == want) return;
  out_ += shown ? caps_->cnorm : caps_->civis;
  cursorShown_ = want;
}

void TerminalWriter::ResetLook() {
  if (!acsKnown_ || acs_) out_ += caps_->rmacs;
  out_ += caps_->sgr0;
  if (caps_->colours > 0) out_ += caps_->op;
  look_ = Look{};
  lookKnown_ = true;
  acs_ = false;
  acsKnown_ = true;
}

void TerminalWriter::Bell() {
  out_ += caps_->bel.empty() ? std::string("\a") : caps_->bel;
}

// Everything in one write where the terminal takes it.
void TerminalWriter::Flush(int fd) {
  WriteAll(fd, out_);
  out_.clear();
}

}  // namespace qb
