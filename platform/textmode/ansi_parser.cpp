// Escape-sequence interpretation and cell writes of the console stand-in.
#include "platform/textmode/ansi_parser.h"

#include <algorithm>

#include "platform/textmode/cell_pairing.h"

namespace qb {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kParamLimit = 9999;

// ANSI colour numbers (red = 1, blue = 4) to PC attribute colours (blue = 1, red = 4).
uint8_t AnsiToPcColour(int ansi) {
  return static_cast<uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

}  // namespace

// Starts with the screen's attribute as the current rendition.
AnsiParser::AnsiParser(TextScreen& screen) : screen_(screen) {
  fg_ = screen.attr & 0x07;
  bg_ = (screen.attr >> 4) & 0x07;
  bold_ = (screen.attr & 0x08) != 0;
  blink_ = (screen.attr & 0x80) != 0;
}

// Interprets a piece of the stream; state carries over between pieces.
// Text bytes, most of the stream, go straight to the screen.
void AnsiParser::Write(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (state_ != State::kText || b < 0x20) {
      Byte(b);
    } else if (b < 0xA1) {
      i += PutRun(bytes + i, count - i) - 1;
    } else if (i + 1 < count && screen_.cursorX + 1 < kScreenColumns &&
               stretch_.TakesPair(b, bytes[i + 1])) {
      PutPair(b, bytes[i + 1]);
      ++i;
    } else {
      Put(b, true);
    }
  }
}

// One byte of the stream in the current parser state.
void AnsiParser::Byte(uint8_t b) {
  switch (state_) {
    case State::kText:
      if (b == kEsc) {
        EndStretch();
        state_ = State::kEscape;
      } else if (b < 0x20) {
        Control(b);
      } else {
        Put(b, true);
      }
      return;
    case State::kEscape:
      if (b == '[') {
        state_ = State::kSequence;
        paramCount_ = 0;
        paramStarted_ = false;
        privateMode_ = false;
        params_[0] = 0;  // each later one is cleared when it starts
        return;
      }
      // Not a control sequence: the escape is dropped and the byte taken as text.
      state_ = State::kText;
      Byte(b);
      return;
    case State::kSequence:
      SequenceByte(b);
      return;
  }
}

// The control bytes the console acts on; others are drawn as glyphs.
void AnsiParser::Control(uint8_t b) {
  switch (b) {
    case 0x07:
      ++bells_;
      return;
    case '\r':
      EndStretch();
      screen_.cursorX = 0;
      return;
    case '\n':
      // The C runtime's text mode turns "\n" into CR LF on the way out.
      EndStretch();
      screen_.cursorX = 0;
      LineFeed();
      return;
    case '\b':
      EndStretch();
      if (screen_.cursorX > 0) --screen_.cursorX;
      return;
    case '\t':
      EndStretch();
      do Put(' ', false);
      while (screen_.cursorX % 8 != 0);
      return;
    default:
      Put(b, true);
      return;
  }
}

// Collects parameters of ESC [ ... until the final byte.
void AnsiParser::SequenceByte(uint8_t b) {
  if (b >= '0' && b <= '9') {
    if (paramCount_ == 0) paramCount_ = 1;
    if (paramCount_ <= kMaxParams) {
      int& p = params_[paramCount_ - 1];
      p = std::min(p * 10 + (b - '0'), kParamLimit);
    }
    paramStarted_ = true;
    return;
  }
  if (b == ';') {
    if (paramCount_ == 0) paramCount_ = 1;
    if (++paramCount_ <= kMaxParams) params_[paramCount_ - 1] = 0;
    return;
  }
  if ((b == '=' || b == '?') && !paramStarted_ && paramCount_ == 0) {
    privateMode_ = true;
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    state_ = State::kText;
    if (!privateMode_) Execute(b);
    return;
  }
  if (b >= 0x20 && b <= 0x2F) return;  // intermediate bytes: ignored
  // Anything else cancels the sequence and is taken as stream input.
  state_ = State::kText;
  Byte(b);
}

// Parameter i (0-based), or fallback when absent or 0.
int AnsiParser::Param(size_t i, int fallback) const {
  if (i >= paramCount_ || i >= kMaxParams || params_[i] == 0) return fallback;
  return params_[i];
}

// Carries out a complete control sequence.
void AnsiParser::Execute(uint8_t final) {
  int& x = screen_.cursorX;
  int& y = screen_.cursorY;
  switch (final) {
    case 'H':
    case 'f':
      y = std::clamp(Param(0, 1), 1, kScreenRows) - 1;
      x = std::clamp(Param(1, 1), 1, kScreenColumns) - 1;
      return;
    case 'A':
      y = std::max(0, y - Param(0, 1));
      return;
    case 'B':
      y = std::min(kScreenRows - 1, y + Param(0, 1));
      return;
    case 'C':
      x = std::min(kScreenColumns - 1, x + Param(0, 1));
      return;
    case 'D':
      x = std::max(0, x - Param(0, 1));
      return;
    case 's':
      savedX_ = x;
      savedY_ = y;
      return;
    case 'u':
      x = savedX_;
      y = savedY_;
      return;
    case 'J':
      if (paramCount_ >= 1 && params_[0] == 2) {
        screen_.Clear(screen_.attr);
        x = y = 0;
      }
      return;
    case 'K':
      EraseToEnd();
      return;
    case 'm':
      SelectGraphics();
      return;
    default:
      return;  // modes, reports and the like change nothing on the screen
  }
}

// SGR: 0 reset, 1 bright, 4 underscore (no colour change), 5 blink, 7 reverse,
// 8 concealed, 30-37 foreground, 40-47 background.
void AnsiParser::SelectGraphics() {
  size_t n = std::max<size_t>(1, std::min(paramCount_, kMaxParams));
  for (size_t i = 0; i < n; ++i) {
    int p = i < paramCount_ ? params_[i] : 0;
    if (p == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = reverse_ = concealed_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 8) {
      concealed_ = true;
    } else if (p >= 30 && p <= 37) {
      fg_ = AnsiToPcColour(p - 30);
    } else if (p >= 40 && p <= 47) {
      bg_ = AnsiToPcColour(p - 40);
    }
  }
  SyncAttribute();
}

// Computes the attribute byte: low nibble foreground (bit 3 bright), high
// nibble background (bit 7 blink or bright background).
void AnsiParser::SyncAttribute() {
  uint8_t fore = reverse_ ? bg_ : fg_;
  uint8_t back = reverse_ ? fg_ : bg_;
  if (concealed_) fore = back;
  screen_.attr =
      static_cast<uint8_t>((blink_ ? 0x80 : 0) | (back << 4) | (bold_ ? 0x08 : 0) | fore);
}

// Frees the other half of a character whose half at (x, y) is about to change.
// (x, y) is the cursor's cell, always on the screen.
void AnsiParser::Detach(int x, int y) {
  const TextScreen& shown = screen_;
  uint8_t show = shown.CellAt(x, y).show;
  if (show == kShowLead && x + 1 < kScreenColumns && shown.CellAt(x + 1, y).show == kShowTrail)
    screen_.CellAt(x + 1, y).show = kShowBlank;
  if (show == kShowTrail && x > 0 && shown.CellAt(x - 1, y).show == kShowLead)
    screen_.CellAt(x - 1, y).show = kShowBlank;
}

// ESC[K: blanks from the cursor to the end of its row in the current
// attribute; cells that are such blanks already stay clean.
void AnsiParser::EraseToEnd() {
  int x = screen_.cursorX, y = screen_.cursorY;
  Detach(x, y);
  screen_.FillToRowEnd(x, y, TextCell{' ', screen_.attr, kShowSingle});
  ++screen_.generation;
}

// Draws one byte at the cursor in the current attribute and advances.
void AnsiParser::Put(uint8_t b, bool stretch) {
  int x = screen_.cursorX, y = screen_.cursorY;
  Detach(x, y);
  screen_.CellAt(x, y) = TextCell{b, screen_.attr, kShowSingle};
  ++screen_.generation;
  if (stretch && IsGbTrail(b)) {
    stretch_.Add(screen_, b, x, y);
  } else {
    EndStretch();
  }
  Advance();
}

// The bytes from the first on that show as themselves (below the GB2312
// range) and fit on the cursor's row, written as Put would write them one
// after the other; how many (at least the first).
size_t AnsiParser::PutRun(const uint8_t* bytes, size_t count) {
  int x = screen_.cursorX, y = screen_.cursorY;
  size_t room = static_cast<size_t>(kScreenColumns - x);
  size_t n = 1;
  while (n < count && n < room && bytes[n] >= 0x20 && bytes[n] < 0xA1) ++n;
  EndStretch();
  uint8_t attr = screen_.attr;
  for (size_t k = 0; k < n; ++k) {
    int c = x + static_cast<int>(k);
    Detach(c, y);
    screen_.CellAt(c, y) = TextCell{bytes[k], attr, kShowSingle};
  }
  screen_.generation += n;
  screen_.cursorX = x + static_cast<int>(n) - 1;
  Advance();
  return n;
}

// A GB2312 character whose two bytes fit on the cursor's row, written as
// Put would write its bytes one after the other. The old characters the two
// cells held are freed first: neither new cell is a lead yet when Put frees
// the second, so freeing both before writing changes nothing else.
void AnsiParser::PutPair(uint8_t lead, uint8_t trail) {
  int x = screen_.cursorX, y = screen_.cursorY;
  Detach(x, y);
  Detach(x + 1, y);
  screen_.CellAt(x, y) = TextCell{lead, screen_.attr, kShowLead};
  screen_.CellAt(x + 1, y) = TextCell{trail, screen_.attr, kShowTrail};
  screen_.generation += 2;
  stretch_.AddPair(lead, trail, x, y);
  ++screen_.cursorX;
  Advance();
}

// Writing column 80 moves to column 1 of the next row; past row 25 the screen scrolls.
void AnsiParser::Advance() {
  if (++screen_.cursorX < kScreenColumns) return;
  screen_.cursorX = 0;
  LineFeed();
}

// One row down, scrolling at the bottom row (the stretch's cells move up with it).
void AnsiParser::LineFeed() {
  if (screen_.cursorY + 1 < kScreenRows) {
    ++screen_.cursorY;
    return;
  }
  screen_.ScrollUp();
  stretch_.ScrolledUp();
}

// Direct console output: a plain glyph at the cursor.
void AnsiParser::WriteDirect(uint8_t ch) {
  EndStretch();
  Put(ch, false);
}

// Video BIOS character and attribute write at the cursor.
void AnsiParser::WriteCell(uint8_t ch, uint8_t attr) {
  EndStretch();
  int x = screen_.cursorX, y = screen_.cursorY;
  TextCell& cell = screen_.CellAt(x, y);
  if (cell.ch != ch) {
    Detach(x, y);
    cell.show = kShowSingle;
  }
  cell.ch = ch;
  cell.attr = attr;
  ++screen_.generation;
}

}  // namespace qb
