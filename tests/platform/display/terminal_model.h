// A small model of a terminal for display tests: it takes the bytes the
// display sends (cursor moves, line feeds that keep the column, tabs and back
// tabs with stops every 8 columns, erases, repeats of the character
// written just before, SGR colours and attributes, the line-drawing set,
// UTF-8 text with wide characters) and keeps what each cell shows.
// Sequences it does not know are skipped whole.
#pragma once

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace qbtest {

struct ModelCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // -1: the terminal's default
  bool bold = false, reverse = false;
  bool wideTail = false;  // the second column of a wide character
};

class TerminalModel {
 public:
  // bce: erased cells take the current background (else the default one).
  // xenl: writing the last column wraps only when the next character comes
  // (else at once, scrolling the screen at its bottom right).
  TerminalModel(int columns, int rows, bool bce, bool xenl = true)
      : columns_(columns),
        rows_(rows),
        bce_(bce),
        xenl_(xenl),
        cells_(rows, std::vector<ModelCell>(columns)) {}

  const ModelCell& At(int x, int y) const { return cells_[y][x]; }
  // True while the terminal's line-drawing set is on (SO, ESC ( 0).
  bool LineDrawing() const { return acs_; }
  int CursorX() const { return x_; }
  int CursorY() const { return y_; }

  // Feeds bytes as the terminal receives them.
  void Feed(const std::string& bytes) {
    for (unsigned char b : bytes) Byte(b);
  }

 private:
  void Byte(unsigned char b) {
    // Only a character written just before a sequence can be repeated by it.
    if (state_ == State::Text && b == 0x1B && utf8Left_ == 0) repeatBefore_ = repeatable_;
    if (!(state_ == State::Text && utf8Left_ > 0)) repeatable_ = false;
    if (state_ == State::Escape) return Escape(b);
    if (state_ == State::Csi) return Csi(b);
    if (state_ == State::Charset) {
      acs_ = b == '0';
      state_ = State::Text;
      return;
    }
    if (utf8Left_ > 0) {
      code_ = (code_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) Print(code_);
      return;
    }
    if (b == 0x1B) {
      state_ = State::Escape;
      return;
    }
    if (b == '\r') {
      x_ = 0;
      pending_ = false;
    } else if (b == '\b') {
      if (x_ > 0) --x_;
      pending_ = false;
    } else if (b == '\n') {
      if (y_ < rows_ - 1) ++y_;
      pending_ = false;
    } else if (b == '\t') {
      Tab(1);
    } else if (b == 0x0E) {
      acs_ = true;
    } else if (b == 0x0F) {
      acs_ = false;
    } else if (b >= 0xF0) {
      code_ = b & 0x07, utf8Left_ = 3;
    } else if (b >= 0xE0) {
      code_ = b & 0x0F, utf8Left_ = 2;
    } else if (b >= 0xC0) {
      code_ = b & 0x1F, utf8Left_ = 1;
    } else if (b >= 0x20 && b < 0x7F) {
      Print(acs_ ? Acs(b) : b);
    }
  }

  static char32_t Acs(unsigned char b) {
    switch (b) {
      case 'q':
        return U'\u2500';
      case 'x':
        return U'\u2502';
      case 'l':
        return U'\u250C';
      case 'k':
        return U'\u2510';
      case 'm':
        return U'\u2514';
      case 'j':
        return U'\u2518';
      default:
        return b;
    }
  }

  void Escape(unsigned char b) {
    state_ = State::Text;
    if (b == '[') {
      state_ = State::Csi;
      params_.clear();
    } else if (b == '(') {
      state_ = State::Charset;
    } else if (b == 'M') {
      if (y_ > 0) --y_;  // reverse index (screen's cuu1); never sent on the top row
      pending_ = false;
    }
  }

  // The n-th numeric parameter, or def when it is missing or 0.
  int Param(size_t n, int def) const {
    std::vector<int> ps = Params();
    return n < ps.size() && ps[n] > 0 ? ps[n] : def;
  }
  std::vector<int> Params() const {
    std::vector<int> ps;
    int v = 0;
    bool any = false;
    for (char c : params_) {
      if (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        any = true;
      } else if (c == ';') {
        ps.push_back(v);
        v = 0;
        any = false;
      }
    }
    if (any || !params_.empty()) ps.push_back(v);
    return ps;
  }

  void Csi(unsigned char b) {
    if (b < 0x40) {
      params_ += static_cast<char>(b);
      return;
    }
    state_ = State::Text;
    if (!params_.empty() && (params_[0] == '?' || params_[0] == '>')) return;
    pending_ = false;
    switch (b) {
      case 'H':
        y_ = Clamp(Param(0, 1) - 1, rows_), x_ = Clamp(Param(1, 1) - 1, columns_);
        break;
      case 'G':
        x_ = Clamp(Param(0, 1) - 1, columns_);
        break;
      case 'd':
        y_ = Clamp(Param(0, 1) - 1, rows_);
        break;
      case 'C':
        x_ = Clamp(x_ + Param(0, 1), columns_);
        break;
      case 'D':
        x_ = Clamp(x_ - Param(0, 1), columns_);
        break;
      case 'A':
        y_ = Clamp(y_ - Param(0, 1), rows_);
        break;
      case 'I':
        Tab(Param(0, 1));
        break;
      case 'Z':
        for (int n = Param(0, 1); n > 0; --n) x_ = x_ > 0 ? (x_ - 1) / 8 * 8 : 0;
        break;
      case 'B':
        y_ = Clamp(y_ + Param(0, 1), rows_);
        break;
      case 'K':
        Erase(y_, x_, columns_);
        break;
      case 'X':
        Erase(y_, x_, x_ + Param(0, 1));
        break;
      case '@':
        Insert(Param(0, 1));
        break;
      case 'b':
        Repeat(Param(0, 1));
        break;
      case 'J':
        if (Param(0, 0) == 2) {
          for (int y = 0; y < rows_; ++y) Erase(y, 0, columns_);
        } else {
          Erase(y_, x_, columns_);
          for (int y = y_ + 1; y < rows_; ++y) Erase(y, 0, columns_);
        }
        break;
      case 'm':
        Sgr();
        break;
      default:
        break;
    }
  }

  // Moves to the count-th next tab stop (every 8 columns), the last column at most.
  void Tab(int count) {
    for (; count > 0; --count) x_ = std::min(columns_ - 1, (x_ / 8 + 1) * 8);
    pending_ = false;
  }

  static int Clamp(int v, int limit) { return v < 0 ? 0 : v >= limit ? limit - 1 : v; }

  void Sgr() {
    std::vector<int> ps = Params();
    if (ps.empty()) ps.push_back(0);
    for (size_t i = 0; i < ps.size(); ++i) {
      int p = ps[i];
      if (p == 0) {
        pen_ = ModelCell{};
      } else if (p == 1) {
        pen_.bold = true;
      } else if (p == 7) {
        pen_.reverse = true;
      } else if (p == 22) {
        pen_.bold = false;
      } else if (p == 27) {
        pen_.reverse = false;
      } else if (p >= 30 && p <= 37) {
        pen_.fg = p - 30;
      } else if (p >= 40 && p <= 47) {
        pen_.bg = p - 40;
      } else if (p >= 90 && p <= 97) {
        pen_.fg = p - 90 + 8;
      } else if (p >= 100 && p <= 107) {
        pen_.bg = p - 100 + 8;
      } else if (p == 39) {
        pen_.fg = -1;
      } else if (p == 49) {
        pen_.bg = -1;
      } else if ((p == 38 || p == 48) && i + 2 < ps.size() && ps[i + 1] == 5) {
        (p == 38 ? pen_.fg : pen_.bg) = ps[i + 2];
        i += 2;
      }
    }
  }

  // Erases columns [from, to) of a row, breaking wide characters at the edges.
  void Erase(int y, int from, int to) {
    ModelCell blank;
    if (bce_) blank.bg = pen_.bg;
    for (int x = std::max(0, from); x < std::min(columns_, to); ++x) Place(x, y, blank, 1);
  }

  // Inserts count blanks at the cursor; the line's last cells fall off.
  void Insert(int count) {
    std::vector<ModelCell>& row = cells_[y_];
    ModelCell blank;
    if (bce_) blank.bg = pen_.bg;
    for (int i = 0; i < count; ++i) {
      row.insert(row.begin() + x_, blank);
      row.pop_back();
    }
  }

  // Moves everything up a row; the bottom row comes in blank.
  void Scroll() {
    cells_.erase(cells_.begin());
    cells_.push_back(std::vector<ModelCell>(columns_));
  }

  // Puts a character of width 1 or 2, blanking the other half of a wide
  // character it breaks on either side.
  void Place(int x, int y, const ModelCell& c, int width) {
    std::vector<ModelCell>& row = cells_[y];
    int end = x + width - 1;
    if (row[x].wideTail && x > 0) row[x - 1].ch = U' ';
    if (end + 1 < columns_ && row[end + 1].wideTail) {
      row[end + 1].wideTail = false;
      row[end + 1].ch = U' ';
    }
    row[x] = c;
    if (width == 2) {
      row[x + 1] = c;
      row[x + 1].ch = 0;
      row[x + 1].wideTail = true;
    }
  }

  // Writes the character written just before count more times (rep); a
  // repeat anywhere else is ignored, which shows as a wrong screen.
  void Repeat(int count) {
    if (!repeatBefore_) return;
    repeatBefore_ = false;
    for (int i = 0; i < count; ++i) Print(last_);
    ++repeats_;
  }

 public:
  // How many repeats (rep) the terminal carried out.
  int Repeats() const { return repeats_; }

 private:
  void Print(char32_t ch) {
    last_ = ch;
    repeatable_ = true;
    int width = ch < 0x80 ? 1 : wcwidth(static_cast<wchar_t>(ch));
    if (width < 1) width = 1;
    if (pending_ || x_ + width > columns_) {
      x_ = 0;
      if (y_ < rows_ - 1) ++y_;
      pending_ = false;
    }
    ModelCell c = pen_;
    c.ch = ch;
    c.wideTail = false;
    Place(x_, y_, c, width);
    x_ += width;
    if (x_ >= columns_ && !xenl_) {
      x_ = 0;
      if (y_ < rows_ - 1) {
        ++y_;
      } else {
        Scroll();
      }
    } else if (x_ >= columns_) {
      x_ = columns_ - 1;
      pending_ = true;
    }
  }

  enum class State { Text, Escape, Csi, Charset };
  int columns_, rows_;
  bool bce_, xenl_;
  std::vector<std::vector<ModelCell>> cells_;
  int x_ = 0, y_ = 0;
  bool pending_ = false;  // the last column was written: the next character wraps
  bool acs_ = false;
  ModelCell pen_;
  State state_ = State::Text;
  std::string params_;
  char32_t code_ = 0;
  int utf8Left_ = 0;
  char32_t last_ = 0;
  bool repeatable_ = false;    // the last thing received was a character
  bool repeatBefore_ = false;  // ... when the sequence being received began
  int repeats_ = 0;
};

}  // namespace qbtest
