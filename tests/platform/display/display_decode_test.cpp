// How written cells are shown: the fixed Chinese texts of the programs stay
// Chinese, frames and separators stay box lines, and overwritten halves of a
// character leave no garbage.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/textmode/cell_glyph.h"
#include "platform/textmode/gb2312_table.h"
#include "tests/support/console_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

// UTF-8 of one code point.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// What the display shows on a 1-based row from a column, as UTF-8.
std::string Shown(const TextScreen& s, int row, int column = 1, int length = kScreenColumns) {
  std::string out;
  for (int x = column - 1; x < column - 1 + length; ++x) {
    CellGlyph g = GlyphAt(s, x, row - 1);
    if (g.width > 0) out += Utf8(g.code);
  }
  return out;
}

// Drops trailing blanks.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// GB2312 bytes of a UTF-8 text of the test (through this system's iconv).
std::string Gb2312(const std::string& utf8) {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8, out(utf8.size() * 2 + 1, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  EXPECT_NE(iconv(cd, &src, &inLeft, &dst, &outLeft), static_cast<size_t>(-1)) << utf8;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// Rewrites n cells from (column, row), right to left, each with its own
// character and its colours swapped, as the highlight does through the BIOS.
void RewriteWithSwappedColours(qb::FakeConsole& con, int column, int row, int n) {
  for (int i = n - 1; i >= 0; --i) {
    con.SetCursorPosition(static_cast<uint16_t>(((row - 1) << 8) | (column - 1 + i)));
    uint16_t cell = con.ReadCellAtCursor();
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    con.WriteCellAtCursor(static_cast<uint8_t>(cell & 0xFF),
                          static_cast<uint8_t>((attr << 4) | (attr >> 4)));
  }
}

// Moves the cursor the way the terminal layer does: ESC [ row ; column H, two digits each.
void MoveCursor(qb::FakeConsole& con, uint16_t column, uint16_t row) {
  char sequence[16];
  std::snprintf(sequence, sizeof sequence, "\x1b[%02u;%02uH", static_cast<unsigned>(row) % 100,
                static_cast<unsigned>(column) % 100);
  con.WriteStdout(reinterpret_cast<const uint8_t*>(sequence), std::strlen(sequence));
}

std::string Blanks(int n) {
  return std::string(n, ' ');
}

struct Message {
  int number;
  std::string text;
  size_t bytes;
};

// The message table texts (both forms of message 3).
std::vector<Message> Messages() {
  return {
      {1, "您的计算机没有足够的内存。", 26},
      {2, "在设置文件中有一些错误。", 24},
      {3, "打印机设置将被改变。如果您现在关机，您的设置将变为有效。您想改变设置吗 ? (Y 或 N)", 81},
      {3, "打印机设置将被改变。" + Blanks(42) + "您想改变设置吗 ? (Y 或 N)", 87},
      {4, "您不能使用串行接口" + Blanks(44) + "请按任意键。", 74},
      {5, "退出 Quillarbridge" + Blanks(62) + "退出吗 ? (Y 或 N)", 97},
      {6, "打印机未准备好!" + Blanks(59) + "请按任意键。", 86},
      {7, "无法找到设置文件。", 18},
      {8, "这个过程使打印机恢复缺省设置。要执行本过程吗 ? (Y 或 N)", 55},
      {9, "打印机设置被改变了。", 20},
      {10, "如果您返回到上一个画面，您已经改变的设置将无效。要退回吗 ? (Y 或 N)", 67},
      {11, "为输出生成数据文件。" + Blanks(46) + "生成吗 ? (Y 或 N)", 83},
      {12,
       "请输入无用数据文件的子目录\\" + Blanks(14) + "(您可以忽略)。 Quillarbridge 安装路径\\[" +
           Blanks(8) + "]\\[" + Blanks(8) + "]._PR",
       104},
      {13, "您确定的文件已经存在。" + Blanks(42) + "要覆盖已有的文件吗 ? (Y 或 N)", 93},
      {14, "这个程序需要日文环境。", 22},
      {15, "在系统中没有ANSI.SYS文件。", 26},
      {16,
       "请输入设置文件的文件名。( 只是 *._PR  )" + Blanks(16) + "Quillarbridge 安装路径\\[" +
           Blanks(8) + "]\\[" + Blanks(8) + "]._PR",
       103},
      {17, "无法生成路径。" + Blanks(51) + "请按任意键。", 77},
  };
}

using DisplayDecode = ConsoleTest;

TEST_F(DisplayDecode, EveryMessageShowsAsChineseOnTheHelpLine) {
  for (const Message& m : Messages()) {
    SCOPED_TRACE("message " + std::to_string(m.number));
    std::string gb = Gb2312(m.text);
    ASSERT_EQ(gb.size(), m.bytes) << "transcription of the table";
    FakeConsole fresh;
    std::string bytes = "\x1b[20;1H\x1b[K\x1b[21;1H\x1b[K\x1b[20;1H" + gb;
    fresh.WriteStdout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string shown = Shown(fresh.Screen(), 20);
    if (m.bytes > 80) shown += Shown(fresh.Screen(), 21);
    EXPECT_EQ(Trim(shown), m.text);
  }
}

TEST_F(DisplayDecode, ScreenTextsShowAsChineseNextToFramesAndSeparators) {
  // Titles, labels and legend texts as the screens write them: each after a
  // position or colour sequence, some right after a separator or a frame.
  const char* texts[] = {"打印机启动工具",
                         "打印机设置工具",
                         "打印机",
                         "模式",
                         "接口",
                         "帮助",
                         "执行",
                         "退出",
                         "缺省",
                         "改变接口",
                         "排纸",
                         "前",
                         "选择条目",
                         "回车",
                         "上",
                         "下",
                         "后",
                         "条目",
                         "肯定",
                         "选择您需要设置的打印机",
                         "选择打印机模式。",
                         "文件"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    FakeConsole fresh;
    std::string gb = Gb2312(text);
    std::string bytes = "\x1b[36m\x1b[3;1H" + std::string(80, '\xCD') + "\x1b[37m\x1b[4;2H" + gb +
                        "\x1b[5;1H\xC9" + std::string(78, '\xCD') + "\xBB\x1b[33m" + gb +
                        "\x1b[37m:";
    fresh.WriteStdout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(Trim(Shown(fresh.Screen(), 4, 2, 79)), text);
    EXPECT_EQ(Trim(Shown(fresh.Screen(), 6)), std::string(text) + ":");
    EXPECT_EQ(Shown(fresh.Screen(), 3), [] {
      std::string line;
      for (int i = 0; i < 80; ++i) line += "═";
      return line;
    }());
  }
}

// n copies of a UTF-8 text.
std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(DisplayDecode, SelectionFrameAndRuleAreBoxLines) {
  // The selection screen's frame and cyan rule, byte for byte.
  Feed("\x1b[4;2H" + Gb2312("选择您需要设置的打印机"));
  Feed("\x1b[5;1H\xC9" + std::string(78, '\xCD') + "\xBB");
  Feed("\x1b[6;1H\xBA" + Blanks(78) + "\xBA");
  Feed("\x1b[7;1H\xBA" + Blanks(78) + "\xBA");
  Feed("\x1b[8;1H\xC8" + std::string(78, '\xCD') + "\xBC");
  Feed("\x1b[36m\x1b[21;1H" + std::string(80, '\xCD'));
  Feed("\x1b[22;1H\x1b[37m\x1b[33m " + Gb2312("回车") + ":");
  EXPECT_EQ(Shown(Screen(), 5), "╔" + Repeat("═", 78) + "╗");
  EXPECT_EQ(Shown(Screen(), 6), "║" + Blanks(78) + "║");
  EXPECT_EQ(Shown(Screen(), 8), "╚" + Repeat("═", 78) + "╝");
  EXPECT_EQ(Shown(Screen(), 21), Repeat("═", 80));
  EXPECT_EQ(Trim(Shown(Screen(), 22)), " 回车:");
  for (int x = 0; x < 80; ++x) {
    EXPECT_TRUE(GlyphAt(Screen(), x, 4).box) << x;
    EXPECT_EQ(GlyphAt(Screen(), x, 20).width, 1) << x;
  }
}

TEST_F(DisplayDecode, PickListFrameOverTheGridAndValuesInside) {
  // Grid names in both columns, then the frame at column 19 over the value
  // column, then Chinese values inside it.
  for (int row = 4; row <= 17; ++row) {
    MoveCursor(con, 3, static_cast<uint16_t>(row));
    Feed(Gb2312("纸张来源"));
    MoveCursor(con, 18, static_cast<uint16_t>(row));
    Feed(":");
    MoveCursor(con, 19, static_cast<uint16_t>(row));
    Feed("  " + Gb2312("和图然技纸张来源") + "   ");
  }
  // Box bytes that spell Chinese in a text are Chinese (和图然技 is 0xBA 0xCD 0xCD 0xBC ...).
  EXPECT_EQ(Shown(Screen(), 4, 19, 18), "  和图然技纸张来源");
  MoveCursor(con, 19, 4);
  Feed("\xC9" + std::string(15, '\xCD') + "\xBB");
  for (int row = 5; row <= 16; ++row) {
    MoveCursor(con, 19, static_cast<uint16_t>(row));
    Feed("\xBA" + Blanks(15) + "\xBA");
  }
  MoveCursor(con, 19, 17);
  Feed("\xC8" + std::string(15, '\xCD') + "\xBC");
  Feed("\x1b[36m");
  MoveCursor(con, 20, 5);
  Feed(Gb2312("自动"));
  MoveCursor(con, 20, 6);
  Feed(Gb2312("手动进纸"));
  Feed("\x1b[37m");

  EXPECT_EQ(Shown(Screen(), 4, 19, 17), "╔" + Repeat("═", 15) + "╗");
  EXPECT_EQ(Shown(Screen(), 5, 19, 17), "║自动" + Blanks(11) + "║");
  EXPECT_EQ(Shown(Screen(), 6, 19, 17), "║手动进纸" + Blanks(7) + "║");
  EXPECT_EQ(Shown(Screen(), 7, 19, 17), "║" + Blanks(15) + "║");
  EXPECT_EQ(Shown(Screen(), 17, 19, 17), "╚" + Repeat("═", 15) + "╝");
  EXPECT_EQ(Shown(Screen(), 9, 1, 18), "  纸张来源       :");
  // The value text that the frame's right edge cut in half leaves no half behind.
  EXPECT_EQ(Screen().CharAt(36, 9), 0xB4);
  EXPECT_EQ(Shown(Screen(), 9, 35, 4), "║   ");
}

TEST_F(DisplayDecode, PairingIsDecidedByConsecutiveBytesOnly) {
  // A frame edge with blanks after it; later a Chinese text right next to it.
  Feed("\x1b[6;1H\xBA" + Blanks(10));
  Feed("\x1b[6;2H" + Gb2312("图表"));  // 图 is 0xCD 0xBC
  EXPECT_EQ(Shown(Screen(), 6, 1, 6), "║图表 ");
  // A character written in two pieces of the stream is still one character.
  Feed("\x1b[8;1H\xCD");
  Feed("\xCB");
  EXPECT_EQ(Shown(Screen(), 8, 1, 3), "退 ");
  // An escape sequence between two bytes parts them.
  Feed("\x1b[9;1H\xCD\x1b[37m\xCB");
  EXPECT_EQ(Shown(Screen(), 9, 1, 2), "═╦");
}

TEST_F(DisplayDecode, OverwrittenHalvesShowBlank) {
  Feed("\x1b[1;1H" + Gb2312("汉字表格"));
  Feed("\x1b[1;2Hx");  // over the second half of 汉
  EXPECT_EQ(Shown(Screen(), 1, 1, 8), " x字表格");
  Feed("\x1b[1;5Hy");  // over the first half of 表
  EXPECT_EQ(Shown(Screen(), 1, 1, 8), " x字y 格");
  Feed("\x1b[1;8H\x1b[K");  // erase from the middle of 格
  EXPECT_EQ(Shown(Screen(), 1, 1, 8), " x字y   ");
  // A Chinese text written one cell to the right over an older one.
  Feed("\x1b[2;1H" + Gb2312("打印") + "\x1b[2;2H" + Gb2312("模式"));
  EXPECT_EQ(Shown(Screen(), 2, 1, 6), " 模式 ");
  // The BIOS rewriting a cell with its own character (the highlight) keeps it.
  Feed("\x1b[3;3H" + Gb2312("接口名称"));
  RewriteWithSwappedColours(con, 4, 3, 15);
  EXPECT_EQ(Shown(Screen(), 3, 3, 8), "接口名称");
  EXPECT_EQ(Screen().AttrAt(4, 3), 0x70);
  // The BIOS writing another character over half of one.
  con.SetCursorPosition(0x0202);
  con.WriteCellAtCursor('z', 0x07);
  EXPECT_EQ(Shown(Screen(), 3, 3, 8), "z 口名称");
}

TEST_F(DisplayDecode, CharacterSplitByTheWrapShowsBlankAndKeepsAlignment) {
  Feed("\x1b[20;1H" + Blanks(79) + Gb2312("帮助文字"));
  EXPECT_EQ(GlyphAt(Screen(), 79, 19).code, U' ');
  EXPECT_EQ(Shown(Screen(), 21, 1, 7), " 助文字");
}

TEST_F(DisplayDecode, GlyphTables) {
  EXPECT_EQ(Cp437ToUnicode(0xCD), U'\u2550');
  EXPECT_EQ(Cp437ToUnicode(0xBA), U'\u2551');
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'\u2591');
  EXPECT_EQ(Cp437ToUnicode(0x82), U'\u00E9');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Gb2312ToUnicode(0xD6, 0xD0), U'\u4E2D');  // 中
  EXPECT_EQ(Gb2312ToUnicode(0xA3, 0xAC), U'\uFF0C');  // full-width comma
  EXPECT_EQ(Gb2312ToUnicode(0xAA, 0xA1), 0u) << "unassigned row";
  Feed("\xAA\xA1");
  EXPECT_EQ(GlyphAt(Screen(), 0, 0).code, U'\uFF1F');
  EXPECT_EQ(GlyphAt(Screen(), 0, 0).width, 2);
}

}  // namespace
}  // namespace qbtest
