// The MessageTable and the help-line dialogs: wait for a key, yes/no, the line editor.
#include "console/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/terminal.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using qbtest::G;
using qbtest::Rig;

namespace {

// Key word of a printable ASCII character (the scan code does not matter here).
uint16_t Ch(char c) {
  // The cast through uint8_t keeps a negative char from spreading its sign into the high byte; 'y'
  // (0x79) becomes 0x1E79.
  return static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c));
}

// Spells out the gap between the two parts of a long message as a count, since the gap is part of
// the exact text. Message 6, for example, is 15 bytes, 59 blanks and 12 bytes, 86 in all.
std::string Blanks(int n) {
  return std::string(n, ' ');
}

}  // namespace

// Every message: its exact GB2312 bytes and its length.
TEST(Messages, TextsAndByteCounts) {
  struct Case {
    ProgramKind kind;
    int n;
    std::string text;
    // Stated apart from the text, so that a miscounted run of blanks in the expected text shows up
    // too. A Chinese character or full-width stop takes two bytes: the nine of message 7 make 18.
    size_t bytes;
  } cases[] = {
      {ProgramKind::Bootdesk, 1, G("您的计算机没有足够的内存。"), 26},
      {ProgramKind::Bootdesk, 2, G("在设置文件中有一些错误。"), 24},
      {ProgramKind::Bootdesk, 3,
       G("打印机设置将被改变。如果您现在关机，您的设置将变为有效。您想改变设置吗 ? (Y 或 N)"), 81},
      {ProgramKind::Livedsk, 3,
       G("打印机设置将被改变。") + Blanks(42) + G("您想改变设置吗 ? (Y 或 N)"), 87},
      {ProgramKind::Bootdesk, 4, G("您不能使用串行接口") + Blanks(44) + G("请按任意键。"), 74},
      {ProgramKind::Bootdesk, 5, G("退出 Quillarbridge") + Blanks(62) + G("退出吗 ? (Y 或 N)"), 97},
      {ProgramKind::Bootdesk, 6, G("打印机未准备好!") + Blanks(59) + G("请按任意键。"), 86},
      {ProgramKind::Bootdesk, 7, G("无法找到设置文件。"), 18},
      {ProgramKind::Bootdesk, 8, G("这个过程使打印机恢复缺省设置。要执行本过程吗 ? (Y 或 N)"), 55},
      {ProgramKind::Bootdesk, 9, G("打印机设置被改变了。"), 20},
      {ProgramKind::Bootdesk, 10,
       G("如果您返回到上一个画面，您已经改变的设置将无效。要退回吗 ? (Y 或 N)"), 67},
      {ProgramKind::Livedsk, 11, G("为输出生成数据文件。") + Blanks(46) + G("生成吗 ? (Y 或 N)"),
       83},
      {ProgramKind::Livedsk, 12,
       G("请输入无用数据文件的子目录\\") + Blanks(14) +
           G("(您可以忽略)。 Quillarbridge 安装路径\\[") + Blanks(8) + "]\\[" + Blanks(8) + "]._PR",
       104},
      {ProgramKind::Livedsk, 13,
       G("您确定的文件已经存在。") + Blanks(42) + G("要覆盖已有的文件吗 ? (Y 或 N)"), 93},
      {ProgramKind::Bootdesk, 14, G("这个程序需要日文环境。"), 22},
      {ProgramKind::Bootdesk, 15, G("在系统中没有ANSI.SYS文件。"), 26},
      {ProgramKind::Livedsk, 16,
       G("请输入设置文件的文件名。( 只是 *._PR  )") + Blanks(16) + "Quillarbridge " +
           G("安装路径") + "\\[" + Blanks(8) + "]\\[" + Blanks(8) + "]._PR",
       103},
      {ProgramKind::Livedsk, 17, G("无法生成路径。") + Blanks(51) + G("请按任意键。"), 77},
  };
  for (const Case& c : cases) {
    // Held as a std::string so that the comparison is by content and size() counts bytes, not
    // characters.
    std::string got = MessageText(qbtest::TestRules(c.kind), static_cast<MessageNumber>(c.n));
    EXPECT_EQ(got, c.text) << "message " << c.n;
    EXPECT_EQ(got.size(), c.bytes) << "message " << c.n;
  }
  // Apart from message 3 the table is the same whatever the rules.
  for (uint8_t n = 1; n <= 17; ++n) {
    if (n == 3) continue;
    EXPECT_STREQ(MessageText(qbtest::TestRules(qb::ProgramKind::Bootdesk), MessageNumber(n)),
                 MessageText(qbtest::TestRules(qb::ProgramKind::Livedsk), MessageNumber(n)));
  }
  // Numbers outside the table give an empty string, not a null pointer; EXPECT_STREQ tells the two
  // apart. 18 is the first number past the last message.
  EXPECT_STREQ(MessageText(qbtest::TestRules(qb::ProgramKind::Bootdesk), MsgNone), "");
  EXPECT_STREQ(MessageText(qbtest::TestRules(qb::ProgramKind::Bootdesk), MessageNumber(18)), "");
}

// Message 5 on the help line puts its question at the start of row 21.
TEST(Messages, QuitQuestionStartsRow21) {
  // The help line has no line break of its own here: the blanks do the work. "退出 Quillarbridge"
  // takes 18 cells and 62 blanks follow, which fills the 80 columns of row 20 and pushes the
  // question to column 1 of row 21. Changing either count moves the question. Answering yes leaves
  // the text on screen, so the rows can still be read afterwards.
  Rig shown;
  shown.con.PushKeys({Ch('y')});
  AskYesNo(shown.p, MsgQuitQuestion);
  EXPECT_EQ(shown.Row(20), "退出 Quillarbridge");
  EXPECT_EQ(shown.Row(21), "退出吗 ? (Y 或 N)");
}

// AskYesNo: the answer by key, the beeps, and what the help line shows afterwards.
TEST(AskYesNo, KeyTable) {
  struct Case {
    std::initializer_list<uint16_t> keys;
    Answer answer;
    // One beep for the question itself and one more for each key that is no answer: x, Enter, F1
    // and 0x0000 before the y make 5.
    int beeps;
    // Yes leaves the question standing; No and Esc put the current item's help back in its place.
    bool questionStays;
  } cases[] = {
      {{Ch('y')}, Answer::Yes, 1, true},
      {{Ch('Y')}, Answer::Yes, 1, true},
      {{0x4F59}, Answer::Yes, 1, true},  // low byte "Y" with another scan code
      {{Ch('N')}, Answer::No, 1, false},
      {{Ch('n')}, Answer::No, 1, false},
      {{key::Esc}, Answer::Esc, 1, false},
      {{Ch('x'), key::Enter, key::F1, 0x0000, Ch('y')}, Answer::Yes, 5, true},
  };
  for (const Case& c : cases) {
    Rig r;
    // An item has to be loaded so that there is a help text to come back to.
    r.Load(qbtest::Chain(1));
    r.con.PushKeys(c.keys);
    EXPECT_EQ(AskYesNo(r.p, MsgResetQuestion), c.answer);
    EXPECT_EQ(r.con.BeepCount(), c.beeps);
    // Refused keys are consumed as well, not left for the next reader.
    EXPECT_EQ(r.con.KeysLeft(), 0u);
    EXPECT_EQ(r.Row(20), c.questionStays
                             ? qb::Gb2312ToUtf8(MessageText(
                                   qbtest::TestRules(qb::ProgramKind::Bootdesk), MsgResetQuestion))
                             : "Help of item 0");
  }
}

// ShowMessageAndWait takes any one key, Ctrl-Break included, then shows the help again.
TEST(ShowMessageAndWait, AnyKeyReturns) {
  // The zero is written as uint16_t because the elements of the braced list must all have one
  // type.
  for (uint16_t k : {key::Esc, uint16_t{0x0000}, Ch('q'), key::F10}) {
    Rig r;
    r.Load(qbtest::Chain(1));
    // The second key must stay unread, which shows that exactly one key is taken.
    r.con.PushKeys({k, Ch('z')});
    ShowMessageAndWait(r.p, MsgPrinterNotReady);
    EXPECT_EQ(r.con.KeysLeft(), 1u);
    EXPECT_EQ(r.con.BeepCount(), 1);
    EXPECT_EQ(r.Row(20), "Help of item 0");
    // The help has already replaced the message on row 20, so the message is looked for in the
    // output stream instead.
    EXPECT_NE(r.con.Output().find(
                  MessageText(qbtest::TestRules(qb::ProgramKind::Bootdesk), MsgPrinterNotReady)),
              std::string::npos);
  }
}

// EditLine: what the keys leave in the buffers, the answer, beeps and the echo.
TEST(EditLine, KeyTable) {
  // In Name mode Enter needs at least one character and adds "._PR"; in Directory mode an empty
  // line is accepted and nothing is added. Left erases like Backspace.
  struct Case {
    EditMode mode;
    std::initializer_list<uint16_t> keys;
    EditResult answer;
    // Esc leaves the buffer blank as it was, although the typed characters remain on screen.
    const char* name;  // DataFileName afterwards
    const char* dir;   // DataFileDir afterwards
    // One for each refused key: a ninth character, an erase in an empty field, Enter on an empty
    // name, or a character not allowed in a name.
    int beeps;
    const char* echo;  // the field's cells on screen
  } cases[] = {
      {EditMode::Name,
       {Ch('r'), Ch('e'), Ch('p'), Ch('o'), Ch('r'), Ch('t'), Ch('1'), key::Enter},
       EditResult::Accepted,
       "report1._PR",
       "             ",
       0,
       "report1"},
      {EditMode::Name,
       {key::Enter, Ch('A'), key::Enter},
       EditResult::Accepted,
       "A._PR",
       "             ",
       1,
       "A"},
      {EditMode::Name,
       {Ch('1'), Ch('2'), Ch('3'), Ch('4'), Ch('5'), Ch('6'), Ch('7'), Ch('8'), Ch('9'),
        key::Enter},
       EditResult::Accepted,
       "12345678._PR",
       "             ",
       1,
       "12345678"},
      {EditMode::Name,
       {Ch('a'), Ch('b'), key::Backspace, Ch('c'), key::Enter},
       EditResult::Accepted,
       "ac._PR",
       "             ",
       0,
       "ac"},
      {EditMode::Name,
       {Ch('a'), Ch('b'), key::Left, key::Left, key::Left, Ch('Z'), key::Enter},
       EditResult::Accepted,
       "Z._PR",
       "             ",
       1,
       "Z"},
      {EditMode::Name,
       {Ch(' '), Ch('.'), Ch('\\'), Ch(':'), Ch('%'), 0xB0A1, key::F1, Ch('$'), Ch('\''), Ch('~'),
        key::Enter},
       EditResult::Accepted,
       "$'~._PR",
       "             ",
       7,
       "$'~"},
      {EditMode::Name,
       {Ch('a'), Ch('b'), key::Esc},
       EditResult::Esc,
       "             ",
       "             ",
       0,
       "ab"},
      {EditMode::Directory, {key::Enter}, EditResult::Accepted, "             ", "", 0, ""},
      {EditMode::Directory,
       {Ch('s'), Ch('U'), Ch('b'), key::Enter},
       EditResult::Accepted,
       "             ",
       "sUb",
       0,
       "sUb"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(i++));
    Rig r(ProgramKind::Livedsk);
    r.con.PushKeys(c.keys);
    // EditLine takes the column first and then the row, while Cells below takes the row first.
    EXPECT_EQ(EditLine(r.p, 40, 21, c.mode), c.answer);
    EXPECT_STREQ(r.p.dialogs.DataFileName, c.name);
    EXPECT_STREQ(r.p.dialogs.DataFileDir, c.dir);
    EXPECT_EQ(r.con.BeepCount(), c.beeps);
    std::string echo = c.echo;
    // Nine cells are read, one more than the longest name, so an echoed ninth character would be
    // caught.
    EXPECT_EQ(r.Cells(21, 40, 9), echo + std::string(9 - echo.size(), ' '));
    EXPECT_FALSE(r.con.Screen().CursorVisible());
  }
}

// The echo goes through direct console output, not the ANSI stream.
TEST(EditLine, EchoIsDirectOutput) {
  Rig r(ProgramKind::Livedsk);
  r.con.PushKeys({Ch('a'), Ch('b'), key::Backspace, key::Enter});
  EditLine(r.p, 10, 20, EditMode::Name);
  // Backspace shows up as the blank written over the b; neither the cursor moves nor Enter add a
  // byte here.
  EXPECT_EQ(r.con.DirectBytes(), "ab ");
}

// ExitWithMessage: the screen ends; code 3 prints nothing, code 7 its 18 bytes.
TEST(ExitWithMessage, PrintsMessageOfCode) {
  for (uint8_t code : {uint8_t{3}, uint8_t{7}, uint8_t{1}, uint8_t{2}}) {
    Rig r;
    r.p.term.SavedCursorShape = 0x0607;
    // Drops whatever was written before, so that the output starts with the screen clear.
    r.con.TakeOutput();
    ExitWithMessage(r.p, code);
    std::string out = r.con.Output();
    // Fatal on purpose: with fewer than four bytes of output the substr(4) below would throw.
    ASSERT_EQ(out.substr(0, 4), "\x1b[2J");
    std::string after = out.substr(4);
    EXPECT_EQ(after, code == 3 ? ""
                               : MessageText(qbtest::TestRules(qb::ProgramKind::Bootdesk),
                                             MessageNumber(code)) +
                                     std::string("\n"))
        << int(code);
  }
  // Nothing is dropped this time, so the total also requires that a new Rig has written nothing: 4
  // bytes of screen clear, 18 of message 7 and the newline, 23 in all.
  Rig r;
  ExitWithMessage(r.p, 7);
  EXPECT_EQ(r.con.Output().size(), 4u + 18u + 1u);
}
