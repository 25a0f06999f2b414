// The MessageTable: the 17 numbered texts in their GB2312 form; message 3,
// the confirmation of a send, comes from the running program's rules.
#include "console/messages.h"

#include <array>
#include <map>
#include <span>
#include <string>

#include "model/gb2312.h"

namespace qb {

namespace {

struct MessageParts {
  TextPiece pieces[5];
};

// The texts, in number order; number 3 is taken from the program's rules.
const MessageParts kMessages[17] = {
    {{{"您的计算机没有足够的内存。", 0}}},
    {{{"在设置文件中有一些错误。", 0}}},
    {{{"", 0}}},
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

// Joins the GB2312 forms of the pieces and their blank runs (a null text ends them).
std::string Compose(std::span<const TextPiece> pieces) {
  std::string text;
  for (const TextPiece& piece : pieces) {
    if (piece.text == nullptr) break;
    text += Gb(piece.text);
    text.append(static_cast<size_t>(piece.blanks), ' ');
  }
  return text;
}

// The fixed texts, composed once.
const std::array<std::string, 17>& FixedTexts() {
  static const std::array<std::string, 17> texts = [] {
    std::array<std::string, 17> t;
    for (int i = 0; i < 17; ++i) t[i] = Compose(kMessages[i].pieces);
    return t;
  }();
  return texts;
}

// Message 3 of a program, composed once per program.
const std::string& SendQuestion(const ProgramRules& rules) {
  static std::map<const ProgramRules*, std::string> texts;
  auto it = texts.find(&rules);
  if (it == texts.end()) it = texts.emplace(&rules, Compose(rules.texts.sendQuestion)).first;
  return it->second;
}

}  // namespace

// Text of message n (1..17) for the running program; "" for other numbers.
const char* MessageText(const ProgramRules& rules, MessageNumber n) {
  if (n < 1 || n > 17) return "";
  if (n == 3) return SendQuestion(rules).c_str();
  return FixedTexts()[n - 1].c_str();
}

}  // namespace qb
