// The console stand-in: short scripts of stream bytes and the screen they leave.
#include "platform/textmode/ansi_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/console_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

using AnsiScript = ConsoleTest;

// Text of 1-based row from 1-based column, length bytes.
std::string Text(const TextScreen& s, int column, int row, int length) {
  // Columns count from 1 and substr from 0, so column 79 with length 2 reads offsets 78 and 79. A
  // length that runs past the row's end is cut short there.
  return s.RowBytes(row).substr(column - 1, length);
}

struct Script {
  const char* name;
  std::string bytes;
  std::function<void(const TextScreen&)> check;
};

TEST_F(AnsiScript, CursorTextAndErasure) {
  const Script scripts[] = {
      {"position with H, f and defaults", "\x1b[5;10HA\x1b[;3fB\x1b[HC",
       [](const TextScreen& s) {
         // The sequence gives the row first, CharAt the column first: ESC[5;10H is CharAt(10, 5).
         // A parameter left out counts as 1, so ESC[;3f goes to row 1, column 3.
         EXPECT_EQ(s.CharAt(10, 5), 'A');
         EXPECT_EQ(s.CharAt(3, 1), 'B');
         EXPECT_EQ(s.CharAt(1, 1), 'C');
       }},
      {"relative moves stop at the edges", "\x1b[10;10H\x1b[2AX\x1b[3BY\x1b[5CZ\x1b[20DW\x1b[99AV",
       [](const TextScreen& s) {
         // Each letter written also moves the cursor one column on. X at column 10 leaves it at
         // 11, three rows down Y lands at 11;11, and five right of 12 puts Z at 17. From 18,
         // twenty left stops at column 1, and 99 up stops at row 1.
         EXPECT_EQ(s.CharAt(10, 8), 'X');
         EXPECT_EQ(s.CharAt(11, 11), 'Y');
         EXPECT_EQ(s.CharAt(17, 11), 'Z');
         EXPECT_EQ(s.CharAt(1, 11), 'W');
         EXPECT_EQ(s.CharAt(2, 1), 'V');
       }},
      {"save and restore", "\x1b[3;4H\x1b[s\x1b[10;10Hab\x1b[uX",
       [](const TextScreen& s) {
         EXPECT_EQ(s.CharAt(4, 3), 'X');
         EXPECT_EQ(Text(s, 10, 10, 2), "ab");
       }},
      {"writing column 80 wraps to the next row", "\x1b[3;79Habc",
       [](const TextScreen& s) {
         EXPECT_EQ(Text(s, 79, 3, 2), "ab");
         EXPECT_EQ(s.CharAt(1, 4), 'c');
         // cursorX and cursorY count from 0: after the c in column 1 of row 4 the cursor is at
         // column 2, row 4.
         EXPECT_EQ(s.cursorX, 1);
         EXPECT_EQ(s.cursorY, 3);
       }},
      {"an 80-byte row leaves the cursor at column 1 of the next row",
       "\x1b[3;1H" + std::string(80, '-') + "x",
       [](const TextScreen& s) {
         EXPECT_EQ(s.RowBytes(3), std::string(80, '-'));
         EXPECT_EQ(s.CharAt(1, 4), 'x');
       }},
      {"row 25 scrolls when its column 80 is written", "top\x1b[25;80HQ",
       [](const TextScreen& s) {
         // The wrap happens as column 80 is written, not when the next character comes, so Q alone
         // scrolls the screen and ends up on row 24.
         EXPECT_EQ(s.CharAt(80, 24), 'Q');
         EXPECT_EQ(s.RowBytes(25), std::string(80, ' '));
         EXPECT_EQ(s.CharAt(1, 1), ' ') << "row 1 scrolled away";
         EXPECT_EQ(s.cursorY, 24);
       }},
      {"line feed on row 25 scrolls", "\x1b[2;1Hsecond\x1b[25;1Hlast\nnext",
       [](const TextScreen& s) {
         EXPECT_EQ(Text(s, 1, 1, 6), "second");
         EXPECT_EQ(Text(s, 1, 24, 4), "last");
         EXPECT_EQ(Text(s, 1, 25, 4), "next");
       }},
      {"LF is CR LF, CR alone returns, BS steps back, TAB to the next stop",
       "\x1b[2;5Hab\ncd\rX\x1b[4;1Habc\bZ\x1b[5;1Ha\tb\tc",
       [](const TextScreen& s) {
         EXPECT_EQ(Text(s, 5, 2, 2), "ab");
         // The line feed also returns to column 1, so cd starts row 3 there; the CR then lets X
         // replace the c. On row 4 the backspace only moves, and Z replaces the c it stepped back
         // onto.
         EXPECT_EQ(Text(s, 1, 3, 2), "Xd");
         EXPECT_EQ(Text(s, 1, 4, 3), "abZ");
         EXPECT_EQ(s.CharAt(9, 5), 'b');
         EXPECT_EQ(s.CharAt(17, 5), 'c');
       }},
      {"ESC[2J clears with the current attribute and homes", "\x1b[5;5Habc\x1b[44m\x1b[2J",
       [](const TextScreen& s) {
         EXPECT_EQ(s.CharAt(5, 5), ' ');
         // The background is the high digit and the foreground the low one: blue (1) behind the
         // default white (7) is 0x17.
         EXPECT_EQ(s.AttrAt(5, 5), 0x17);
         EXPECT_EQ(s.AttrAt(80, 25), 0x17);
         EXPECT_EQ(s.cursorX, 0);
         EXPECT_EQ(s.cursorY, 0);
       }},
      {"ESC[K erases from the cursor to the end of the row",
       "\x1b[2;1Habcdefgh\x1b[3;1Hkeep"
       "\x1b[2;4H\x1b[41m\x1b[K",
       [](const TextScreen& s) {
         // Columns 1 to 3 stay and the other 77 are blanked, the cursor's own column 4 included.
         // Only the blanked cells take the red background, which is 4 in PC order, hence 0x47.
         EXPECT_EQ(s.RowBytes(2), "abc" + std::string(77, ' '));
         EXPECT_EQ(s.AttrAt(3, 2), 0x07);
         EXPECT_EQ(s.AttrAt(4, 2), 0x47);
         EXPECT_EQ(s.AttrAt(80, 2), 0x47);
         EXPECT_EQ(Text(s, 1, 3, 4), "keep");
         EXPECT_EQ(s.cursorX, 3) << "the cursor does not move";
       }},
      {"BEL is not drawn",
       "a\x07"
       "b",
       [](const TextScreen& s) { EXPECT_EQ(Text(s, 1, 1, 3), "ab "); }},
      {"unknown and private sequences change nothing", "a\x1b[?25l\x1b[=7h\x1b[6n\x1b[3Jb",
       [](const TextScreen& s) { EXPECT_EQ(Text(s, 1, 1, 3), "ab "); }},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    // Each script gets its own console, so no text, cursor place or colour carries over from the
    // script before.
    FakeConsole fresh;
    fresh.WriteStdout(reinterpret_cast<const uint8_t*>(script.bytes.data()), script.bytes.size());
    script.check(fresh.Screen());
  }
}

// SGR numbers red 1 and blue 4, PC attributes the reverse, so 31 gives 0x04 and 34 gives 0x01.
// Bold adds 0x08 and blink 0x80: 45;1;32 is magenta 5 behind bright green 0xA, 0x5A. Reverse swaps
// the colours but leaves bold on the foreground (1;7 is 0x78), and 8 paints the foreground in the
// background's colour (46;8 is 0x33).
TEST_F(AnsiScript, GraphicRenditionGivesPcAttributes) {
  struct Case {
    const char* sgr;
    uint8_t attr;
  } cases[] = {
      {"", 0x07},      {"0", 0x07},   {"31", 0x04},   {"32", 0x02},      {"33", 0x06},
      {"34", 0x01},    {"36", 0x03},  {"37", 0x07},   {"30", 0x00},      {"1;31", 0x0C},
      {"44;37", 0x17}, {"5", 0x87},   {"7", 0x70},    {"1;7", 0x78},     {"8", 0x00},
      {"46;8", 0x33},  {"1;0", 0x07}, {"31;4", 0x04}, {"45;1;32", 0x5A},
  };
  for (const Case& c : cases) {
    FakeConsole fresh;
    std::string bytes = std::string("\x1b[") + c.sgr + "mX";
    fresh.WriteStdout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(fresh.Screen().AttrAt(1, 1), c.attr) << "ESC[" << c.sgr << "m";
  }
  Feed("\x1b[36mA\x1b[37mB\x1b[33mC");
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x03);
  EXPECT_EQ(Screen().AttrAt(2, 1), 0x07) << "white ends every coloured run";
  EXPECT_EQ(Screen().AttrAt(3, 1), 0x06);
}

TEST_F(AnsiScript, SgrWithoutParameterResetsAColourThatWasSet) {
  Feed("\x1b[1;44;31mA\x1b[mB\x1b[5;7;36mC\x1b[;mD\x1b[33;45mE\x1b[0mF");
  EXPECT_EQ(Screen().AttrAt(1, 1), 0x1C);
  EXPECT_EQ(Screen().AttrAt(2, 1), 0x07) << "ESC[m after bold red on blue";
  // Reverse applies to the colours as they finally stand, even to one set after it: cyan on black
  // becomes black on cyan, 0x30, and blink makes it 0xB0. Swapping at the moment the 7 is read
  // would give 0xB3.
  EXPECT_EQ(Screen().AttrAt(3, 1), 0xB0);
  EXPECT_EQ(Screen().AttrAt(4, 1), 0x07) << "ESC[;m after blinking reverse cyan";
  EXPECT_EQ(Screen().AttrAt(5, 1), 0x56);
  EXPECT_EQ(Screen().AttrAt(6, 1), 0x07) << "ESC[0m";
  Feed("\x1b[31m\x1b[m\x1b[2J");
  EXPECT_EQ(Screen().AttrAt(40, 12), 0x07) << "the reset attribute also clears";
}

TEST_F(AnsiScript, CursorMovesWithoutACountMoveByOne) {
  struct Case {
    const char* move;
    int column, row;  // where the X lands, from 10;10
  } cases[] = {{"C", 11, 10}, {"A", 10, 9}, {"B", 10, 11}, {"D", 9, 10}, {"1C", 11, 10}};
  for (const Case& c : cases) {
    FakeConsole fresh;
    std::string bytes = std::string("\x1b[10;10H\x1b[") + c.move + "X";
    fresh.WriteStdout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(fresh.Screen().CharAt(c.column, c.row), 'X') << "ESC[" << c.move;
  }
}

TEST_F(AnsiScript, SequencesSplitAcrossWrites) {
  // The cuts fall inside both numbers and between ESC and the bracket, so the parser must keep a
  // half-read number and a lone ESC from one write to the next.
  Feed("\x1b[1");
  Feed("0;2");
  Feed("0HZ\x1b");
  Feed("[31mR");
  EXPECT_EQ(Screen().CharAt(20, 10), 'Z');
  EXPECT_EQ(Screen().CharAt(21, 10), 'R');
  EXPECT_EQ(Screen().AttrAt(21, 10), 0x04);
}

TEST_F(AnsiScript, BiosCallsWorkOnTheSameScreen) {
  Feed("\x1b[2;3H\x1b[36mxy");
  con.SetCursorPosition(0x0102);  // row 2, column 3
  // The attribute is in the high byte and the character in the low one: cyan 0x03 and 'x' 0x78.
  EXPECT_EQ(con.ReadCellAtCursor(), 0x0378);
  con.WriteCellAtCursor('q', 0x1E);
  EXPECT_EQ(Screen().CharAt(3, 2), 'q');
  EXPECT_EQ(Screen().AttrAt(3, 2), 0x1E);
  EXPECT_EQ(con.GetCursorPosition(), 0x0102) << "function 09h leaves the cursor";
  // The stream had left its cursor at column 5, after xy. Z landing on column 3 shows that both
  // ways of writing share one cursor.
  Feed("Z");
  EXPECT_EQ(Screen().CharAt(3, 2), 'Z') << "the stream writes at the BIOS cursor";
}

// A character whose one half is written over keeps no glyph: its other half
// shows blank, whichever half it was, in a stream written at once or byte by
// byte, and through the BIOS call.
TEST_F(AnsiScript, AHalfWrittenOverLeavesTheOtherHalfBlank) {
  struct Case {
    const char* what;
    std::string over;  // written after 中 at row 3, columns 5-6
    int blank;         // the column left blank
  } cases[] = {
      {"the first half", "\x1b[3;5Hx", 6},
      {"the second half", "\x1b[3;6Hx", 5},
      {"the second half, by the next character", "\x1b[3;6H\xCE\xC4", 5},
  };
  for (const Case& c : cases) {
    for (bool whole : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", at once" : ", byte by byte"));
      // All rounds share the fixture's console, so each one clears it and writes the character
      // afresh.
      Feed("\x1b[2J\x1b[3;5H\xD6\xD0");  // 中
      // At counts column and row from 0, so (4, 2) is column 5 of row 3.
      ASSERT_EQ(Screen().At(4, 2).show, kShowLead);
      if (whole) {
        Feed(c.over);
      } else {
        for (char b : c.over) Feed(std::string(1, b));
      }
      EXPECT_EQ(Screen().At(c.blank - 1, 2).show, kShowBlank);
    }
  }
  Feed("\x1b[2J\x1b[3;5H\xD6\xD0");
  con.SetCursorPosition(0x0205);  // row 3, column 6: the second half
  con.WriteCellAtCursor('y', 0x07);
  EXPECT_EQ(Screen().At(4, 2).show, kShowBlank) << "through the BIOS";
}

// Text written in one piece leaves the screen, its dirty spans, its
// generation and the cursor as the same bytes written one at a time: runs
// up to the row's end and on after the wrap, over the halves of GB2312
// characters and box runs, bytes 0x7F..0xA0, and the bottom row's scroll.
TEST(AnsiTextRuns, OnePieceShowsWhatByteByByteShows) {
  // The fifth script scrolls in the middle of its text: columns 70 to 80 hold eleven characters,
  // wxyz0123456, and 789tail goes on in the new bottom row.
  const char* scripts[] = {
      "\x1b[1;75Habcdefghij",
      "\x1b[2;1H\xd6\xd0\xce\xc4\xd6\xd0\x1b[2;2Hxyz",
      "\x1b[3;1Ha\x7f\x80\x9f\xa0"
      "b\x1b[1mbold\x1b[0m",
      "\x1b[4;1H\xc9\xcd\xcd\xcd"
      "ab\xbb\xb0\xa1 c",
      "\x1b[25;70Hwxyz0123456789tail",
      "\x1b[5;79Hab\rcd\n\x08"
      "ef",
  };
  for (const char* script : scripts) {
    std::string bytes = script;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    TextScreen whole, single;
    AnsiParser wholeParser(whole), singleParser(single);
    // Both screens start with no dirty spans, so the comparison covers only what the writes
    // marked.
    whole.ClearDirty();
    single.ClearDirty();
    wholeParser.Write(data, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) singleParser.Write(data + i, 1);
    for (int y = 0; y < kScreenRows; ++y) {
      EXPECT_EQ(whole.DirtyFirst(y), single.DirtyFirst(y)) << script << " row " << y;
      EXPECT_EQ(whole.DirtyLast(y), single.DirtyLast(y)) << script << " row " << y;
      for (int x = 0; x < kScreenColumns; ++x)
        EXPECT_TRUE(whole.At(x, y) == single.At(x, y)) << script << " at " << x << "," << y;
    }
    EXPECT_EQ(whole.cursorX, single.cursorX) << script;
    EXPECT_EQ(whole.cursorY, single.cursorY) << script;
    // The generation may not depend on the number of Write calls: one screen gets a single call,
    // the other one call per byte.
    EXPECT_EQ(whole.generation, single.generation) << script;
  }
  // Of the second script: the first character lost its trail to "x", the
  // second both halves, the third is whole.
  TextScreen s;
  AnsiParser parser(s);
  std::string bytes = scripts[1];
  parser.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The three characters fill columns 1-2, 3-4 and 5-6 of row 2, and xyz covers columns 2 to 4.
  EXPECT_EQ(s.At(0, 1).show, kShowBlank);
  EXPECT_EQ(Text(s, 2, 2, 3), "xyz");
  EXPECT_EQ(s.At(4, 1).show, kShowLead);
  EXPECT_EQ(s.At(5, 1).show, kShowTrail);
}

}  // namespace
}  // namespace qbtest
