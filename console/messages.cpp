// The MessageTable: the 17 numbered texts of both programs in their GB2312 form.
#include <array>
#include <string>

#include "console/dialogs.h"
#include "model/gb2312.h"

namespace qb {

namespace {

// A piece of a message: a text followed by a run of blanks.
struct Piece {
  const char* text;
  int blanks;
};

struct MessageParts {
  Piece pieces[5];
};

// The texts, in number order; number 3 is the start-up tool's form.
const MessageParts kMessages[17] = {
    {{{"您的计算机没有足够的内存。", 0}}},
    {{{"在设置文件中有一些错误。", 0}}},
    {{{"打印机设置将被改变。如果您现在关机，您的设置将变为有效。您想改变设置吗 ? (Y 或 N)", 0}}},
    {{{"您不能使用串行接口", 44}, {"请按任意键。", 0}}},
    {{{"退出 Quillarbridge", 62}, {"退出吗 ? (Y 或 N)", 0}}},
    {{{"打印机未准备好!", 59}, {"请按任意键。", 0}}},
    {{{"无法找到设置文件。", 0}}},
    {{{"这个过程使打印机恢复缺省设置。要执行本过程吗 ? (Y 或 N)", 0}}},
    {{{"打印机设置被改变了。", 0}}},
    {{{"如果您返回到上一个画面，您已经改变的设置将无效。要退回吗 ? (Y 或 N)", 0}}},
    {{{"为输出生成数据文件。", 46}, {"生成吗 ? (Y 或 N)", 0}}},
    {{{"请输入无用数据文件的子目录\\", 14},
      {"(您可以忽略)。 Quillarbridge 安装路径\\[", 8},
      {"]\\[", 8},
      {"]._PR", 0}}},
    {{{"您确定的文件已经存在。", 42}, {"要覆盖已有的文件吗 ? (Y 或 N)", 0}}},
    {{{"这个程序需要日文环境。", 0}}},
    {{{"在系统中没有ANSI.SYS文件。", 0}}},
    {{{"请输入设置文件的文件名。( 只是 *._PR  )", 16},
      {"Quillarbridge 安装路径\\[", 8},
      {"]\\[", 8},
      {"]._PR", 0}}},
    {{{"无法生成路径。", 51}, {"请按任意键。", 0}}},
};

// Message 3 of the settings tool: the switch-off sentence is left out.
const MessageParts kLiveMessage3 = {
    {{"打印机设置将被改变。", 42}, {"您想改变设置吗 ? (Y 或 N)", 0}}};

// Joins the GB2312 forms of the pieces and their blank runs.
std::string Compose(const MessageParts& parts) {
  std::string text;
  for (const Piece& piece : parts.pieces) {
    if (piece.text == nullptr) break;
    text += Gb(piece.text);
    text.append(static_cast<size_t>(piece.blanks), ' ');
  }
  return text;
}

// The table of one program, composed once.
struct Table {
  std::array<std::string, 17> texts;
  explicit Table(ProgramKind kind) {
    for (int i = 0; i < 17; ++i) texts[i] = Compose(kMessages[i]);
    if (kind == ProgramKind::Livedsk) texts[2] = Compose(kLiveMessage3);
  }
};

}  // namespace

// Text of message n (1..17) for the running program; "" for other numbers.
const char* MessageText(ProgramKind kind, uint8_t n) {
  static const Table boot(ProgramKind::Bootdesk);
  static const Table live(ProgramKind::Livedsk);
  if (n < 1 || n > 17) return "";
  const Table& table = kind == ProgramKind::Livedsk ? live : boot;
  return table.texts[n - 1].c_str();
}

}  // namespace qb
