// The settings screen: header, separators, help area, legends and the ItemGrid
// with its caches, extent and blank fill.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/legend.h"
#include "platform/textmode/cell_glyph.h"
#include "platform/textmode/utf8.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using qbtest::G;
using qbtest::Rig;

namespace {

const std::string kEsc = "\x1b";
const std::string kRule(80, '\xCD');

// ESC [ rr ; cc H as the cursor moves write it.
std::string At(int column, int row) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\x1b[%02d;%02dH", row, column);
  return buf;
}

// Row r as the display paints it (UTF-8), a character whose halves were
// split by the wrap shown as the blanks the display paints for it.
std::string Painted(const Rig& r, int row) {
  std::string s;
  for (int x = 0; x < 80; ++x) {
    CellGlyph g = GlyphAt(r.con.Screen(), x, row - 1);
    if (g.width != 0) AppendUtf8(s, g.code);
  }
  return s;
}

}  // namespace

// The header in exact bytes: title centred on row 1, labels, rule, names in cyan.
TEST(Header, ExactBytesBothPrograms) {
  struct Case {
    ProgramKind kind;
    const char* title;
  } cases[] = {{ProgramKind::Bootdesk, "打印机启动工具"}, {ProgramKind::Livedsk, "打印机设置工具"}};
  for (const Case& c : cases) {
    Rig r(c.kind);
    std::strcpy(r.p.model.CurrentPrinterName, "PRN-9");
    std::strcpy(r.p.model.CurrentModeName, "CODEX2");
    DrawHeader(r.p);
    std::string labels = std::string(30, ' ') + G("打印机") + ":" + std::string(15, ' ') +
                         G("模式") + ":" + std::string(11, ' ') + G("接口") + ":\n";
    std::string want = kEsc + "[1;1H" + kEsc + "[K" + kEsc + "[37m" + std::string(33, ' ') +
                       G(c.title) + "\n" + labels + kEsc + "[36m" + kRule + At(38, 2) + "PRN-9" +
                       At(58, 2) + "CODEX2" + At(74, 2) + "LPT1" + kEsc + "[37m";
    EXPECT_EQ(r.con.Output(), want);
    EXPECT_EQ(r.Row(1), std::string(33, ' ') + c.title);
    EXPECT_EQ(r.Cells(2, 31, 7), G("打印机") + ":");
    EXPECT_EQ(r.Cells(2, 53, 5), G("模式") + ":");
    EXPECT_EQ(r.Cells(2, 69, 5), G("接口") + ":");
    EXPECT_EQ(r.Cells(2, 38, 5), "PRN-9");
    EXPECT_EQ(r.Cells(2, 74, 4), "LPT1");
    EXPECT_EQ(r.con.Screen().RowBytes(3), kRule);
    EXPECT_EQ(r.Attr(38, 2), qbtest::AttrOf("\x1b[36m"));
    EXPECT_EQ(r.Attr(31, 2), qbtest::AttrOf("\x1b[37m"));
  }
}

// A second header drawing erases longer names drawn before.
TEST(Header, RedrawErasesOldNames) {
  Rig r;
  std::strcpy(r.p.model.CurrentPrinterName, "LONGPRINTERNAME");
  std::strcpy(r.p.model.CurrentModeName, "LONG-MODE-NAME");
  DrawHeader(r.p);
  std::strcpy(r.p.model.CurrentPrinterName, "A");
  std::strcpy(r.p.model.CurrentModeName, "B");
  DrawHeader(r.p);
  EXPECT_EQ(r.Row(2), std::string(30, ' ') + "打印机:A" + std::string(14, ' ') + "模式:B" +
                          std::string(10, ' ') + "接口:LPT1");
}

// Names that fill their whole 16-byte fields (no NUL, as a catalogued file may
// hold them) are written as their 16 bytes and nothing after them.
TEST(Header, FullNameFieldsStopAtSixteenBytes) {
  Rig r;
  std::memcpy(r.p.model.CurrentPrinterName, "PPPPPPPPPPPPPPPP", 16);
  std::memcpy(r.p.model.CurrentModeName, "MMMMMMMMMMMMMMMM", 16);
  DrawHeader(r.p);
  std::string out = r.con.Output();
  EXPECT_NE(out.find(At(38, 2) + std::string(16, 'P') + At(58, 2)), std::string::npos);
  EXPECT_NE(out.find(At(58, 2) + std::string(16, 'M') + At(74, 2)), std::string::npos);
}

// Rows 18, 19 and 22 in exact bytes.
TEST(HelpFrame, ExactBytes) {
  Rig r;
  DrawHelpFrame(r.p);
  std::string want = kEsc + "[36m" + kEsc + "[18;1H" + kRule + At(1, 19) + kEsc + "[33m" +
                     G("帮助") + " :\n" + kEsc + "[36m" + At(1, 22) + kRule + kEsc + "[37m";
  EXPECT_EQ(r.con.Output(), want);
  EXPECT_EQ(r.Row(19), "帮助 :");
  EXPECT_EQ(r.Attr(1, 19), qbtest::AttrOf("\x1b[33m"));
  EXPECT_EQ(r.Attr(1, 22), qbtest::AttrOf("\x1b[36m"));
}

// The help line erases both rows; a long text wraps into row 21, "%" stays as it is.
TEST(HelpLine, WrapsIntoRow21AndErasesBefore) {
  Rig r;
  std::string longText = std::string(80, 'a') + "100% b";
  ShowHelpLine(r.p, longText.c_str());
  EXPECT_EQ(r.con.Output(), kEsc + "[20;1H" + kEsc + "[K" + kEsc + "[21;1H" + kEsc + "[K" + kEsc +
                                "[20;1H" + longText);
  EXPECT_EQ(r.Row(20), std::string(80, 'a'));
  EXPECT_EQ(r.Row(21), "100% b");
  ShowHelpLine(r.p, "short");
  EXPECT_EQ(r.Row(20), "short");
  EXPECT_EQ(r.Row(21), "");
}

// A character whose first byte would fall on column 80 starts row 21 whole,
// the rest following it, and column 80 stays blank; a text whose characters
// pair clear of column 80 is written as it is, with no move.
TEST(HelpLine, CharacterCutByTheWrapStartsRow21Whole) {
  const std::string cut = std::string(79, 'a') + G("中文后续");
  const std::string clear = std::string(78, 'a') + G("中文后续");
  const std::string oddHalf = std::string(79, 'a') + "\xB0" + "x";  // a lead byte alone
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string chinese = repeat(G("中"), 45);
  struct Case {
    std::string text, bytes, row20, row21;
  } cases[] = {
      {cut, cut.substr(0, 79) + kEsc + "[21;1H" + cut.substr(79), std::string(79, 'a') + " ",
       "中文后续" + std::string(72, ' ')},
      {clear, clear, std::string(78, 'a') + "中", "文后续" + std::string(74, ' ')},
      // Pairs counted from the start: 77 ASCII bytes and a character end on
      // column 79, so the next character starts on column 80.
      {std::string(77, 'a') + G("中文后"),
       std::string(77, 'a') + G("中") + kEsc + "[21;1H" + G("文后"), std::string(77, 'a') + "中 ",
       "文后" + std::string(76, ' ')},
      {oddHalf, oddHalf, std::string(79, 'a') + "\u2591", "x" + std::string(79, ' ')},
      // The cut character followed by ASCII.
      {std::string(79, 'a') + G("中") + "b", std::string(79, 'a') + kEsc + "[21;1H" + G("中") + "b",
       std::string(79, 'a') + " ", "中b" + std::string(77, ' ')},
      // A help text of Chinese characters alone pairs clear of column 80.
      {chinese, chinese, repeat("中", 40), repeat("中", 5) + std::string(70, ' ')},
  };
  for (const Case& c : cases) {
    Rig r;
    ShowHelpLine(r.p, c.text.c_str());
    EXPECT_EQ(r.con.Output(), kEsc + "[20;1H" + kEsc + "[K" + kEsc + "[21;1H" + kEsc + "[K" + kEsc +
                                  "[20;1H" + c.bytes);
    EXPECT_EQ(Painted(r, 20), c.row20);
    EXPECT_EQ(Painted(r, 21), c.row21);
    EXPECT_EQ(Painted(r, 22), std::string(80, ' '));
  }
}

// No text: the help of the item under the GridCursor, looked up along the chain.
TEST(HelpLine, ShowsHelpOfCurrentItem) {
  Rig r;
  r.Load(qbtest::Chain(30));
  r.p.screen.cursor = {2, 3, 0};  // slot 17
  ShowHelpLine(r.p, nullptr);
  EXPECT_EQ(r.Row(20), "Help of item 17");
  EXPECT_EQ(r.p.screen.CurrentItem, ItemAt(r.p.image(), 17));
  r.p.screen.cursor = {0, 1, 1};  // item 29
  EXPECT_EQ(FindCurrentItem(r.p), ItemAt(r.p.image(), 29));
}

// An odd cursor column gives the PickList legend; its page keys need 14 values.
TEST(Legend, PickListForm) {
  for (int values : {13, 14}) {
    Rig r(ProgramKind::Livedsk);
    qbtest::ImageModel m = qbtest::Chain(1);
    m.items[0].values.clear();
    for (int k = 0; k < values; ++k)
      m.items[0].values.push_back({static_cast<uint16_t>(k + 1), "V" + std::to_string(k), -1});
    r.Load(m);
    r.p.screen.cursor.column = 3;
    r.p.screen.CurrentItem = FirstItem(r.p.image());
    DrawLegend(r.p);
    std::string row23 = "回车:选择条目" + std::string(15, ' ') + "ESC :条目";
    if (values >= 14) row23 += std::string(8, ' ') + "上 : 后" + std::string(12, ' ') + "下 : 前";
    EXPECT_EQ(r.Row(23), row23) << values;
    EXPECT_EQ(r.Row(24), "");
    EXPECT_EQ(r.Cells(23, 29, 3), "ESC");
  }
}

// REDRAW_CLEAR_GRID erases rows 4-17 before anything else is drawn.
TEST(Redraw, ClearGridComesFirst) {
  Rig r;
  r.Load(qbtest::Chain(3));
  RedrawScreen(r.p, REDRAW_GRID);
  r.con.TakeOutput();
  RedrawScreen(r.p, REDRAW_CLEAR_GRID | REDRAW_HEADER);
  std::string out = r.con.Output();
  std::string clear;
  for (int row = 4; row <= 17; ++row) clear += At(1, row) + kEsc + "[K";
  EXPECT_EQ(out.substr(0, clear.size()), clear);
  EXPECT_EQ(out.substr(clear.size(), 6), kEsc + "[1;1H");
  EXPECT_EQ(r.Row(4), "");
}
