// The terminal operations: the bytes they write and the BIOS calls they make.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal.h"
#include "tests/support/terminal_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using TerminalOps = TerminalTest;

// The table lists column before row, but the sequence carries row first. Both fields hold two
// digits, and a longer number keeps its leading ones: column 123 is sent as 12 and row 100 as 10.
TEST_F(TerminalOps, MoveCursorWritesRowThenColumnCutToTwoDigits) {
  struct Case {
    uint16_t column, row;
    const char* bytes;
  } cases[] = {
      {1, 4, "\x1b[04;01H"},   {74, 2, "\x1b[02;74H"},  {123, 5, "\x1b[05;12H"},
      {80, 25, "\x1b[25;80H"}, {5, 100, "\x1b[10;05H"},
  };
  for (const Case& c : cases) {
    MoveCursor(con, c.column, c.row);
    EXPECT_EQ(con.TakeOutput(), c.bytes) << c.column << "," << c.row;
  }
  // Arguments count from 1 and the screen's cursor from 0, so column 74, row 2 lands on 73, 1.
  MoveCursor(con, 74, 2);
  EXPECT_EQ(Screen().cursorX, 73);
  EXPECT_EQ(Screen().cursorY, 1);
}

TEST_F(TerminalOps, WriteFormatKeepsAtMost511Bytes) {
  std::string longText(600, 'x');
  WriteFormat(con, "%s", longText.c_str());
  EXPECT_EQ(con.Output().size(), 511u);
  // Output accumulates until taken, so the long text is dropped before the next exact comparison.
  con.TakeOutput();
  WriteFormat(con, "%-3s:%13s:", "F10", "ab");
  EXPECT_EQ(con.Output(), "F10:           ab:");
}

TEST_F(TerminalOps, BeepIsOneBelByteCountedNotDrawn) {
  Beep(con);
  EXPECT_EQ(con.Output(), "\x07");
  EXPECT_EQ(con.BeepCount(), 1);
  EXPECT_EQ(Screen().CharAt(1, 1), ' ');
  EXPECT_EQ(Screen().cursorX, 0);
}

// Attribute of the cells (column..column+14, row).
std::string Attrs(const TextScreen& s, int column, int row) {
  std::string out;
  for (int i = 0; i < 15; ++i) out.push_back(static_cast<char>(s.AttrAt(column + i, row)));
  return out;
}

// Swapping the two hex digits of an attribute turns 0x1E into 0xE1 and 0x07 into 0x70, so a second
// toggle undoes the first without any saved state. The field is 15 cells wide: from column 3 it
// ends at column 17.
TEST_F(TerminalOps, ToggleHighlightSwapsNibblesAndTwiceRestores) {
  // Seventeen letters fill columns 3 to 19, two past the field, so an overrun would change the
  // attribute of a written cell.
  Feed("\x1b[6;3HABCDEFGHIJKLMNOPQ");
  // At counts cells from 0 while AttrAt counts from 1, so At(2, 5) is the cell read below as
  // AttrAt(3, 6).
  con.Screen().At(2, 5).attr = 0x1E;   // column 3 yellow on blue
  con.Screen().At(16, 5).attr = 0x8F;  // column 17 bright white on blinking black
  std::string before = Attrs(Screen(), 3, 6);
  con.TakeOutput();
  ToggleHighlight(con, 3, 6);
  EXPECT_EQ(Screen().AttrAt(3, 6), 0xE1);
  EXPECT_EQ(Screen().AttrAt(4, 6), 0x70);
  EXPECT_EQ(Screen().AttrAt(17, 6), 0xF8);
  EXPECT_EQ(Screen().AttrAt(18, 6), 0x07) << "cell 16 is outside the field";
  EXPECT_EQ(Screen().AttrAt(2, 6), 0x07) << "cell left of the field";
  EXPECT_EQ(Screen().RowBytes(6).substr(2, 17), "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(Screen().cursorX, 2) << "cursor on the leftmost cell";
  EXPECT_EQ(Screen().cursorY, 5);
  ToggleHighlight(con, 3, 6);
  EXPECT_EQ(Attrs(Screen(), 3, 6), before);
  EXPECT_EQ(con.Output(), "") << "the highlight works through the video BIOS only";
}

// Records the BIOS cell calls so their order can be checked.
class RecordingConsole : public FakeConsole {
 public:
  // One "P" entry per cursor move, holding the column counted from 0; the row in the high byte of
  // dx is left out.
  std::string calls;
  void SetCursorPosition(uint16_t dx) override {
    calls += "P" + std::to_string(dx & 0xFF) + " ";
    FakeConsole::SetCursorPosition(dx);
  }
};

TEST(ToggleHighlightOrder, VisitsCellsFromRightToLeft) {
  RecordingConsole con;
  ToggleHighlight(con, 20, 4);
  // Column 20 is 19 counted from 0, so the 15 cells run from 33 down to 19. Ending there leaves
  // the cursor on the leftmost cell.
  EXPECT_EQ(con.calls, "P33 P32 P31 P30 P29 P28 P27 P26 P25 P24 P23 P22 P21 P20 P19 ");
}

// Bits 14-15 hold the printer count and bits 9-11 the serial count. In 0xCE00 the top two bits
// give 3 and bits 9-11 are all set, giving 7.
TEST_F(TerminalOps, CountPortsReadsEquipmentWord) {
  struct Case {
    uint16_t word;
    uint8_t printers, serials;
  } cases[] = {
      {0x4200, 1, 1}, {0x0200, 0, 1}, {0x0000, 0, 0},
      {0xCE00, 3, 7}, {0x8400, 2, 2}, {0x31FF, 0, 0},  // bits 12-13 and 0-8 are not port counts
  };
  for (const Case& c : cases) {
    con.SetEquipmentWord(c.word);
    CountPorts(p);
    EXPECT_EQ(p.term.PrinterPortCount, c.printers) << std::hex << c.word;
    EXPECT_EQ(p.term.SerialPortCount, c.serials) << std::hex << c.word;
  }
}

TEST_F(TerminalOps, ScreenStartAndEnd) {
  con.Screen().cursorShape = 0x0D0E;
  // Moves the cursor off the home position, so that a position saved before the clear would not be
  // zero.
  Feed("text\x1b[3;7H");
  con.TakeOutput();
  con.SetEquipmentWord(0x8200);
  ScreenStart(p);
  EXPECT_EQ(con.FullScreenBegins(), 1);
  EXPECT_EQ(con.Output(), "\x1b[2J");
  EXPECT_EQ(p.term.SavedCursorShape, 0x0D0E);
  EXPECT_EQ(p.term.SavedCursorPos, 0x0000) << "saved after the clear homed the cursor";
  EXPECT_EQ(Screen().cursorShape, 0x2000);
  EXPECT_FALSE(Screen().CursorVisible());
  EXPECT_EQ(p.term.PrinterPortCount, 2);
  EXPECT_EQ(p.term.SerialPortCount, 1);
  EXPECT_EQ(Screen().CharAt(1, 1), ' ');

  ShowCursor(p);
  EXPECT_EQ(Screen().cursorShape, 0x0D0E);
  // Hiding again must leave the saved shape alone, since ScreenEnd still has to bring back 0x0D0E.
  HideCursor(p);
  Feed("\x1b[10;10Hxyz");
  con.TakeOutput();
  ScreenEnd(p);
  EXPECT_EQ(con.Output(), "\x1b[2J");
  EXPECT_EQ(con.FullScreenEnds(), 1);
  EXPECT_FALSE(con.InFullScreen());
  EXPECT_EQ(Screen().cursorShape, 0x0D0E);
  EXPECT_EQ(Screen().cursorX, 0);
  EXPECT_EQ(Screen().RowBytes(10), std::string(80, ' '));
}

TEST_F(TerminalOps, RestoreCursorPutsBackPositionThenShape) {
  // The high byte is the row and the low byte the column, both from 0: 0x0504 is row 5, column 4.
  p.term.SavedCursorPos = 0x0504;
  p.term.SavedCursorShape = 0x0607;
  HideCursor(p);
  RestoreCursor(p);
  EXPECT_EQ(Screen().cursorY, 5);
  EXPECT_EQ(Screen().cursorX, 4);
  EXPECT_EQ(Screen().cursorShape, 0x0607);
}

TEST_F(TerminalOps, AnsiDriverCheckWritesNothing) {
  con.SetAnsiPresent(false);
  EXPECT_FALSE(AnsiDriverPresent(p));
  con.SetAnsiPresent(true);
  EXPECT_TRUE(AnsiDriverPresent(p));
  EXPECT_EQ(con.Output(), "");
  EXPECT_EQ(con.FullScreenBegins(), 0);
}

TEST_F(TerminalOps, HookAndUnhookBreak) {
  // Read before hooking, because HookBreak replaces the vector and UnhookBreak has just the saved
  // copy to restore from.
  uint32_t original = con.BreakVector();
  HookBreak(p);
  EXPECT_EQ(p.term.SavedBreakVector, original);
  EXPECT_EQ(con.BreakVector(), kQuietBreakHandler);
  UnhookBreak(p);
  EXPECT_EQ(con.BreakVector(), original);
}

TEST_F(TerminalOps, ReadKeyAndPutChar) {
  con.PushKeys({key::F1, 0x1579});
  EXPECT_EQ(ReadKey(con), key::F1);
  EXPECT_EQ(ReadKey(con), 0x1579);
  // With both queued keys used up, a further read throws instead of waiting.
  EXPECT_THROW(ReadKey(con), KeysExhausted);
  MoveCursor(con, 10, 20);
  con.TakeOutput();
  PutChar(con, 'a');
  PutChar(con, 'b');
  EXPECT_EQ(con.Output(), "") << "direct output bypasses standard output";
  EXPECT_EQ(con.DirectBytes(), "ab");
  EXPECT_EQ(Screen().RowBytes(20).substr(9, 2), "ab");
  EXPECT_EQ(Screen().cursorX, 11);
}

}  // namespace
}  // namespace qbtest
