// The display against a model of the terminal: after every paint of a long
// series of random edits (text in every colour, GB2312 characters laid over
// each other and over their own halves, box runs, blank runs, clears,
// scrolling, redraws), every cell the terminal shows is the screen's glyph
// in its colours, on terminals with and without colours, back colour erase
// and a wrap that waits for the next character.
#include <gtest/gtest.h>
#include <termios.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/host/display/host_display.h"
#include "platform/host/display/terminal_caps.h"
#include "platform/host/display/terminal_look.h"
#include "platform/textmode/ansi_parser.h"
#include "platform/textmode/cell_glyph.h"
#include "tests/platform/display/terminal_model.h"
#include "tests/support/pty_terminal.h"

namespace qbtest {
using namespace qb;
namespace {

// One random change to the screen, through the console stream as the programs write it.
void RandomEdit(std::mt19937& rng, TextScreen& screen, AnsiParser& parser, HostDisplay& display) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string s = "\x1b[" + std::to_string(1 + pick(25)) + ";" + std::to_string(1 + pick(80)) + "H";
  s += "\x1b[0;" + std::to_string(30 + pick(8)) + ";" + std::to_string(40 + pick(8)) + "m";
  if (pick(3) == 0) s += "\x1b[1m";
  switch (pick(10)) {
    case 0:
    case 1:
    case 2:
      for (int n = 1 + pick(20); n > 0; --n) s += static_cast<char>('!' + pick(94));
      break;
    case 3:
    case 4:
      for (int n = 1 + pick(6); n > 0; --n) {
        s += static_cast<char>(0xB0 + pick(40));
        s += static_cast<char>(0xA1 + pick(94));
      }
      break;
    case 5:
      s += std::string(static_cast<size_t>(1 + pick(30)), '\xCD');
      break;
    case 6:
      s += std::string(static_cast<size_t>(1 + pick(40)), ' ');
      break;
    case 7:
      s += "\x1b[K";
      break;
    case 8:
      if (pick(3) == 0) screen.Clear(static_cast<uint8_t>(pick(256) & 0x7F));
      if (pick(3) == 0) display.Invalidate();
      break;
    default:
      screen.cursorShape = pick(2) ? 0x0607 : 0x2000;
      s += "x";
      break;
  }
  parser.Write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The colour number the terminal model holds for a look's PC colour.
int ModelColour(int pcColour) {
  return pcColour < 0 ? -1 : AnsiColour(pcColour);
}

// Compares every cell of the model with the screen; the first mismatch, or "".
std::string FirstMismatch(const TextScreen& screen, const qbtest::TerminalModel& model,
                          const TerminalCaps& caps) {
  for (int y = 0; y < kScreenRows; ++y) {
    for (int x = 0; x < kScreenColumns; ++x) {
      CellGlyph g = GlyphAt(screen, x, y);
      const qbtest::ModelCell& m = model.At(x, y);
      std::string where = "row " + std::to_string(y) + " column " + std::to_string(x) + ": ";
      if (g.width == 0) {
        if (!m.wideTail) return where + "the second half of a wide character is not shown";
        continue;
      }
      char32_t want = g.code;
      if (g.width == 1 && want >= 0x80 && wcwidth(static_cast<wchar_t>(want)) != 1) want = U'?';
      if (m.ch != want)
        return where + "shows U+" + std::to_string(m.ch) + " for U+" + std::to_string(want);
      Look look = LookOf(screen.At(x, y).attr, caps);
      bool bgOk = m.bg == ModelColour(look.bg) && m.reverse == look.reverse;
      bool fgOk = m.fg == ModelColour(look.fg) && m.bold == look.bold;
      if (!bgOk || (want != U' ' && !fgOk))
        return where + "colours " + std::to_string(m.fg) + "/" + std::to_string(m.bg) +
               " for attribute " + std::to_string(screen.At(x, y).attr);
    }
  }
  return {};
}

class DisplayModelTest : public testing::TestWithParam<const char*> {};

TEST_P(DisplayModelTest, EveryPaintLeavesTheTerminalShowingTheScreen) {
  setenv("TERM", GetParam(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  qbtest::PtyTerminal pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  HostDisplay display;
  ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
  TerminalCaps caps = LoadTerminalCaps();
  qbtest::TerminalModel model(80, 25, caps.backColourErase, caps.eatNewline || !caps.autoMargin);
  TextScreen screen;
  AnsiParser parser(screen);
  std::mt19937 rng(20261223);
  for (int step = 0; step < 300; ++step) {
    for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits)
      RandomEdit(rng, screen, parser, display);
    display.Paint(screen);
    screen.ClearDirty();
    model.Feed(pty.Drain(2));
    std::string mismatch = FirstMismatch(screen, model, caps);
    ASSERT_EQ(mismatch, "") << "after step " << step << " on " << GetParam();
    if (screen.CursorVisible()) {
      ASSERT_EQ(model.CursorX(), screen.cursorX) << "step " << step;
      ASSERT_EQ(model.CursorY(), screen.cursorY) << "step " << step;
    }
  }
  // Where the terminal has rep, the box runs went out as repeats.
  if (caps.rep.Present()) {
    EXPECT_GT(model.Repeats(), 0);
  }
  display.Stop();
}

INSTANTIATE_TEST_SUITE_P(Terminals, DisplayModelTest,
                         testing::Values("xterm-256color", "xterm", "screen", "screen-256color",
                                         "vt100", "linux", "ansi"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// A display on a pseudo-terminal of a given size, with the terminal model
// fed every byte it sends from the start.
class Rig {
 public:
  Rig(const char* term, int columns, int rows = 25) : pty_(columns, rows) {
    setenv("TERM", term, 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    started_ = pty_.Ok() && display_.Start(pty_.Out(), pty_.In());
    caps_ = LoadTerminalCaps();
    model_ = std::make_unique<qbtest::TerminalModel>(columns, rows, caps_.backColourErase,
                                                     caps_.eatNewline || !caps_.autoMargin);
    model_->Feed(pty_.Drain(2));
    screen_.cursorShape = 0x2000;  // hidden: the paints hold no cursor move
  }
  ~Rig() { display_.Stop(); }
  bool Started() const { return started_; }
  // Writes console stream bytes onto the screen.
  void Write(const std::string& text) {
    parser_.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // Paints, feeds the model and returns the bytes of the paint.
  std::string Paint() {
    display_.Paint(screen_);
    screen_.ClearDirty();
    std::string bytes = pty_.Drain(2);
    model_->Feed(bytes);
    return bytes;
  }
  std::string Mismatch() const { return FirstMismatch(screen_, *model_, caps_); }
  // Adds output flags to the tty's modes (as another program might leave
  // them) and has the next paint redraw everything.
  void SetOutputFlags(tcflag_t flags) {
    termios modes{};
    tcgetattr(fileno(pty_.Out()), &modes);
    modes.c_oflag |= flags;
    tcsetattr(fileno(pty_.Out()), TCSANOW, &modes);
    display_.Invalidate();
  }
  const qbtest::TerminalModel& Model() const { return *model_; }
  const TerminalCaps& Caps() const { return caps_; }

 private:
  qbtest::PtyTerminal pty_;
  HostDisplay display_;
  TerminalCaps caps_;
  std::unique_ptr<qbtest::TerminalModel> model_;
  TextScreen screen_;
  AnsiParser parser_{screen_};
  bool started_ = false;
};

// How often a byte string occurs in another.
int Occurrences(const std::string& bytes, const std::string& what) {
  int n = 0;
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

// Look changes (ESC [ ... m) in a paint.
int LookChanges(const std::string& bytes) {
  int n = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes.compare(i, 2, "\x1b[") != 0) continue;
    size_t end = bytes.find_first_not_of("0123456789;", i + 2);
    if (end != std::string::npos && bytes[end] == 'm') ++n;
  }
  return n;
}

// Each way of saving bytes, on a terminal that has it and one that has not:
// the change's paint takes at most the bytes given, holds (or lacks) the
// sequence named, and leaves the terminal showing the screen.
TEST(DisplayBytes, EachTechniqueSavesItsBytesAndKeepsTheScreen) {
  struct Case {
    const char* what;
    const char* term;
    int columns;
    std::string setUp, change;
    size_t maxBytes;
    std::string holds, lacks;
  } cases[] = {
      {"an ASCII run repeated", "xterm-256color", 80, "", "\x1b[3;1H" + std::string(80, '-'), 20,
       "-\x1b[79b", ""},
      // A terminal that takes xterm's entry may repeat only ASCII (tmux
      // does), so a box-drawing rule goes out whole.
      {"a box-drawing rule never repeated", "xterm-256color", 80, "",
       "\x1b[3;1H" + std::string(80, '\xCD'), 250, "", "b"},
      {"no repeat without rep", "linux", 80, "", "\x1b[3;1H" + std::string(80, '\xCD'), 260, "",
       "b"},
      {"blanks erased", "xterm-256color", 80, "\x1b[5;1H" + std::string(40, 'x'),
       "\x1b[5;2H" + std::string(30, ' '), 8, "X", ""},
      {"blanks to the end cleared on a wider terminal", "xterm-256color", 120,
       "\x1b[5;1H" + std::string(79, 'x'), "\x1b[5;5H\x1b[K", 12, "\x1b[K", ""},
      {"one clear for blanks apart at a line's end", "xterm-256color", 80, "\x1b[5;1Hab\x1b[5;6Hd",
       "\x1b[5;2H \x1b[5;6H ", 7, "\x1b[K", ""},
      {"a blank's unseen foreground left alone", "xterm-256color", 80, "",
       "\x1b[0;36;40m\x1b[6;1H" + std::string(60, ' '), 0, "", ""},
      {"two colours in one sequence", "xterm-256color", 80, "", "\x1b[0;31;44m\x1b[7;1Hab", 20,
       "\x1b[31;44m", ""},
      {"a tab over text to the next stop", "xterm-256color", 80, "\x1b[8;1H" + std::string(40, 'x'),
       "\x1b[8;1Ha\x1b[8;17Hb", 12, "\t", ""},
      // A tab sent as a sequence (ansi's CSI I) is one that some terminals,
      // tmux among them, ignore: only a plain tab byte moves to a stop.
      {"no tab where the terminal's tab is a sequence", "ansi", 80,
       "\x1b[8;1H" + std::string(40, 'x'), "\x1b[8;1Ha\x1b[8;9Hb", 20, "", "\x1b[I"},
      {"a line feed keeps its column", "xterm-256color", 80, "", "\x1b[9;41Ha\x1b[10;41Hb", 12,
       "a\n\bb", ""},
      {"an unchanged GB2312 character between two changes not written again", "xterm-256color", 80,
       "\x1b[12;1H" + std::string(14, 'x') + "\xD6\xD0" + std::string(20, 'x'),
       "\x1b[12;2HA\x1b[12;30HB", 16, "", "\xE4\xB8\xAD"},
      {"a row erased first, its text written after", "xterm-256color", 80,
       "\x1b[11;1H" + std::string(70, 'x'),
       "\x1b[11;1H  name" + std::string(11, ' ') + ": value" + std::string(53, ' '), 22,
       "\r\x1b[K  name", ""},
  };
  for (const Case& c : cases) {
    Rig rig(c.term, c.columns);
    ASSERT_TRUE(rig.Started()) << c.what;
    rig.Write(c.setUp);
    rig.Paint();
    rig.Write(c.change);
    std::string bytes = rig.Paint();
    EXPECT_LE(bytes.size(), c.maxBytes) << c.what << ": " << testing::PrintToString(bytes);
    if (!c.holds.empty()) {
      EXPECT_NE(bytes.find(c.holds), std::string::npos)
          << c.what << ": " << testing::PrintToString(bytes);
    }
    if (!c.lacks.empty()) {
      EXPECT_EQ(bytes.find(c.lacks), std::string::npos)
          << c.what << ": " << testing::PrintToString(bytes);
    }
    EXPECT_EQ(rig.Mismatch(), "") << c.what;
  }
}

// A row whose text changes look back and forth is painted one look first
// and the other after: two look changes, not one per change of colour.
TEST(DisplayBytes, ARowOfTwoLooksIsPaintedALookAtATime) {
  Rig rig("xterm-256color", 80);
  ASSERT_TRUE(rig.Started());
  rig.Write("\x1b[0;37;40m\x1b[2J");
  rig.Paint();
  std::string legend = "\x1b[24;1H";
  for (const char* key : {"F1", "F2", "F3", "F4", "F5"})
    legend += std::string("\x1b[33m") + key + ":\x1b[37mGo  ";
  rig.Write(legend);
  std::string bytes = rig.Paint();
  EXPECT_LE(LookChanges(bytes), 2) << testing::PrintToString(bytes);
  EXPECT_EQ(rig.Mismatch(), "");
}

// On a terminal wider than the screen, clearing to the line's end is used
// only where the columns past the screen are blank in the same background:
// they stay as the first clear left them.
TEST(DisplayBytes, ClearingToTheEndKeepsTheColumnsPastTheScreen) {
  Rig rig("xterm-256color", 120);
  ASSERT_TRUE(rig.Started());
  rig.Write("\x1b[5;1H" + std::string(79, 'x'));
  rig.Paint();
  rig.Write("\x1b[0;37;41m\x1b[5;5H\x1b[K");
  rig.Paint();
  EXPECT_EQ(rig.Mismatch(), "");
  for (int y = 0; y < 25; ++y)
    for (int x = 80; x < 120; ++x)
      ASSERT_EQ(rig.Model().At(x, y).bg, rig.Model().At(80, 0).bg) << y << "," << x;
}

// Line feeds keep their column and tabs move to the next stop only where the
// tty passes them as they are: one that adds a carriage return to a line
// feed, or sends spaces for a tab (over text the tab should have passed),
// gets neither, and the screen still shows right.
TEST(DisplayBytes, LineFeedsAndTabsOnlyWhereTheTtyPassesThem) {
  struct Case {
    tcflag_t flags;
    bool feeds, tabs;  // a bare line feed, a tab in the paint
  } cases[] = {{0, true, true}, {OPOST | ONLCR, false, true}, {OPOST | TAB3, true, false}};
  for (const Case& c : cases) {
    Rig rig("xterm-256color", 80);
    ASSERT_TRUE(rig.Started());
    rig.SetOutputFlags(c.flags);
    rig.Write("\x1b[5;1H" + std::string(40, 'x') + "\x1b[6;1H" + std::string(40, 'y'));
    rig.Paint();
    rig.Write("\x1b[5;1Ha\x1b[5;17Hb\x1b[6;17Hc");
    std::string bytes = rig.Paint();
    bool bareFeed = false;
    for (size_t i = 0; i < bytes.size(); ++i)
      bareFeed |= bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    EXPECT_EQ(bareFeed, c.feeds) << c.flags << ": " << testing::PrintToString(bytes);
    EXPECT_EQ(bytes.find('\t') != std::string::npos, c.tabs)
        << c.flags << ": " << testing::PrintToString(bytes);
    EXPECT_EQ(rig.Mismatch(), "") << c.flags;
  }
}

// Start-up hides the cursor once.
TEST(DisplayBytes, TheCursorIsHiddenOnce) {
  setenv("TERM", "xterm-256color", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  qbtest::PtyTerminal pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  HostDisplay display;
  ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
  TextScreen screen;
  screen.cursorShape = 0x2000;  // the programs' screens hide it
  display.Paint(screen);
  std::string bytes = pty.Drain(2);
  EXPECT_EQ(Occurrences(bytes, TerminalString("civis")), 1);
  display.Stop();
}

// A settings screen like the programs': a title, rules, two columns of
// entries with their values, a help row and a legend.
std::string SettingsScreen(int page) {
  std::string s = "\x1b[0;37;40m\x1b[2J\x1b[1;34H\xB4\xF2\xD3\xA1\xBB\xFA";
  s += "\x1b[36m\x1b[3;1H" + std::string(80, '\xCD');
  s += "\x1b[18;1H" + std::string(80, '\xCD') + "\x1b[22;1H" + std::string(80, '\xCD');
  s += "\x1b[37m";
  for (int i = 0; i < 28; ++i) {
    int column = i < 14 ? 3 : 40, row = 4 + i % 14;
    s += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    s += "Entry " + std::to_string(page * 28 + i) + "\x1b[" + std::to_string(row) + ";" +
         std::to_string(column + 17) + "H: \xD7\xD4\xB6\xAF";
  }
  s += "\x1b[23;1H\x1b[33mF1 :\x1b[37mHelp  \x1b[33mF2:\x1b[37mQuit";
  return s;
}

// The highlight on entry i: swapped colours over its name's 16 columns.
std::string Highlight(int i, bool on, int page) {
  int column = i < 14 ? 3 : 40, row = 4 + i % 14;
  std::string name = "Entry " + std::to_string(page * 28 + i);
  name.resize(16, ' ');
  return std::string(on ? "\x1b[0;30;47m" : "\x1b[0;37;40m") + "\x1b[" + std::to_string(row) + ";" +
         std::to_string(column) + "H" + name + "\x1b[0;37;40m\x1b[20;1HAbout entry " +
         std::to_string(page * 28 + i) + "  ";
}

// The bytes of each step of a session on xterm-256color at 80 x 25 stay at
// or under what they are: a step that grows fails here.
TEST(DisplayBytes, EachStepStaysWithinItsBytes) {
  struct Step {
    const char* what;
    std::string change;
    size_t maxBytes;
  } steps[] = {
      {"first screen", SettingsScreen(0) + Highlight(0, true, 0), 0},
      {"Down within a page", Highlight(0, false, 0) + Highlight(1, true, 0), 0},
      {"page turn", SettingsScreen(1) + Highlight(0, true, 1), 0},
      {"a box opened",
       "\x1b[4;19H\xC9" + std::string(14, '\xCD') +
           "\xBB\x1b[5;19H\xBA\x1b[5;34H\xBA\x1b[6;19H\xC8" + std::string(14, '\xCD') + "\xBC",
       0},
      {"the box closed", SettingsScreen(1) + Highlight(0, true, 1), 0},
  };
  // The first screen ends in the legend's yellow, which the Down after it
  // changes back.
  const size_t kMax[] = {1490, 56, 213, 126, 51};
  Rig rig("xterm-256color", 80);
  ASSERT_TRUE(rig.Started());
  std::string counts;
  for (size_t i = 0; i < std::size(steps); ++i) {
    rig.Write(steps[i].change);
    std::string bytes = rig.Paint();
    counts += std::to_string(bytes.size()) + ", ";
    EXPECT_LE(bytes.size(), kMax[i]) << steps[i].what;
    EXPECT_EQ(rig.Mismatch(), "") << steps[i].what;
  }
  std::printf("bytes per step: %s\n", counts.c_str());
}

// Down moves the highlight: the rows in the terminal's look (the highlight's,
// after the Down before) are painted before those that need the other look,
// so no look is changed back.
TEST(DisplayBytes, RowsInTheCurrentLookComeFirst) {
  Rig rig("xterm-256color", 80);
  ASSERT_TRUE(rig.Started());
  rig.Write(SettingsScreen(0) + Highlight(0, true, 0));
  rig.Paint();
  rig.Write(Highlight(0, false, 0) + Highlight(1, true, 0));
  rig.Paint();
  rig.Write(Highlight(1, false, 0) + Highlight(2, true, 0));
  std::string bytes = rig.Paint();
  EXPECT_EQ(LookChanges(bytes), 1) << testing::PrintToString(bytes);
  EXPECT_EQ(rig.Mismatch(), "");
}

// A screen painted, covered by a box and painted again shows what it showed
// at first, cell by cell (a terminal without back colour erase, where every
// blank is written): a blank by what it shows, its background and reverse,
// since its foreground shows nowhere.
TEST(DisplayBytes, AScreenPaintedAgainShowsTheSameCells) {
  Rig rig("screen-256color", 80);
  ASSERT_TRUE(rig.Started());
  // An emphasised entry: its name and padding in red, its value in white.
  std::string entry = "\x1b[0;31;40m\x1b[12;3H\xBF\xA8\xD6\xBD    \x1b[37m : on  \x1b[31m";
  rig.Write(SettingsScreen(0) + entry + "  \x1b[37mx");
  rig.Paint();
  std::vector<qbtest::ModelCell> before;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) before.push_back(rig.Model().At(x, y));
  std::string box = "\x1b[0;30;47m";
  for (int y = 5; y < 16; ++y) box += "\x1b[" + std::to_string(y) + ";10H" + std::string(50, ' ');
  rig.Write(box);
  rig.Paint();
  rig.Write(SettingsScreen(0) + entry + "  \x1b[37mx");
  rig.Paint();
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      const qbtest::ModelCell &a = before[y * 80 + x], &b = rig.Model().At(x, y);
      // reverse shows the foreground as the background
      int abg = a.reverse ? a.fg : a.bg, bbg = b.reverse ? b.fg : b.bg;
      bool same = a.ch == U' ' ? b.ch == U' ' && abg == bbg
                               : a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold &&
                                     a.reverse == b.reverse;
      ASSERT_TRUE(same) << "row " << y << " column " << x << ": fg " << a.fg << " then " << b.fg;
    }
  }
}

}  // namespace
}  // namespace qbtest
