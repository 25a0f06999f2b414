// The display against a model of the terminal: after every paint of a long
// series of random edits (text in every colour, GB2312 characters laid over
// each other and over their own halves, box runs, blank runs, clears,
// scrolling, redraws), every cell the terminal shows is the screen's glyph
// in its colours, on terminals with and without colours, back colour erase
// and a wrap that waits for the next character.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>

#include "platform/host/host_display.h"
#include "platform/host/terminal_caps.h"
#include "platform/host/terminal_look.h"
#include "platform/textmode/ansi_parser.h"
#include "platform/textmode/cell_glyph.h"
#include "tests/platform/pty_terminal.h"
#include "tests/platform/terminal_model.h"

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
  display.Stop();
}

INSTANTIATE_TEST_SUITE_P(Terminals, DisplayModelTest,
                         testing::Values("xterm-256color", "xterm", "screen", "vt100", "linux",
                                         "ansi"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace qbtest
