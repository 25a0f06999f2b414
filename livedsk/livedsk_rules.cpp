// LIVEDSK's rules: its title, files and message 3, the data file in the F4
// cycle, and the navigation rules of the escape-code (CODEX-family) modes.
#include "livedsk/livedsk_rules.h"

#include "app/send_command.h"
#include "app/shared_keys.h"
#include "console/messages.h"
#include "console/terminal.h"
#include "livedsk/data_file.h"
#include "livedsk/paper_eject.h"
#include "model/name_field.h"
#include "model/program_kind.h"

namespace qb {

namespace {

// Every chosen model is remembered.
bool AlwaysRemembered(const Program&) {
  return true;
}

// The settings tool has only the normal mode.
const ScreenMode& NormalMode(Program&) {
  return kCommandMode;
}

// TakeFirstCodexMode as the after-printer step (its result is not needed there).
void AfterPrinterChosen(Program& p) {
  TakeFirstCodexMode(p);
}

// The data file's last step: quit, with no message at the exit.
void QuitSilently(Program& p) {
  p.main.leave = p.main.quit = true;
}

// F1 on the data file: message 11, the data file, the model saved, the end.
const SendVariant kDataFileSend = {MsgDataFileQuestion, WriteDataFile, "the data file was written",
                                   QuitSilently};

// F1: the data file when it is the interface, else the send to the port.
void LivedskSend(Program& p) {
  RunSendCommand(p, p.output.InterfaceKind == InterfaceDataFile ? kDataFileSend : kPlainSend);
}

// F1 keeps the shared key's place in the legend.
constexpr KeyBinding kKeys[] = {
    {key::F1,
     LivedskSend,
     {.help = {"F1", "on the interface \"文件\": write the settings into a data file"},
      .overlay = {nullptr, "执行：发送设置；接口为「文件」时写入数据文件"}}},
    {key::F5,
     PaperEject,
     {.label = "排纸",
      .place = {23, 60, 62, 63},
      .help = {"F5", "eject a page (one form feed)"},
      .overlay = {nullptr, "排纸：送出一页纸"}}},
};

}  // namespace

// Skips the mode list for a printer that has an escape-code mode.
bool TakeFirstCodexMode(Program& p) {
  for (const CatalogueEntry& e : p.catalogue.entries) {
    if (NameOf(e.printerName) != NameOf(p.model.CurrentPrinterName)) continue;
    std::string_view mode = NameOf(e.modeName);
    if (!IsCodexFamily(mode)) continue;
    SetName(p.model.CurrentModeName, mode);
    p.main.NavLevel = static_cast<uint8_t>(p.main.NavLevel + 1);
    return true;
  }
  return false;
}

// Back to the printer list for an escape-code mode, else one level up.
uint8_t LivedskBackLevel(const Program& p) {
  return IsCodexFamily(NameOf(p.model.CurrentModeName)) ? 0
                                                        : static_cast<uint8_t>(p.main.NavLevel - 1);
}

// Message 3: the settings are changed at once.
constexpr TextPiece kSendQuestion[] = {{"打印机设置将被改变。", 42},
                                       {"您想改变设置吗 ? (Y 或 N)", 0}};

const ProgramRules kLivedskRules = {
    .texts = {.commandName = "livedsk",
              .title = "打印机设置工具",
              .sendQuestion = kSendQuestion,
              .purpose = "settings"},
    .files = {.formatKind = ProgramKind::Livedsk,
              .modelPatterns = kLivedskModelPatterns,
              .selectionFile = "LIVEDSK.DEF",
              .offersDataFile = true},
    .hooks = {.afterPrinterChosen = AfterPrinterChosen,
              .backLevel = LivedskBackLevel,
              .remembersModel = AlwaysRemembered,
              .modeFor = NormalMode},
    .keys = {.modes = {}, .own = kKeys, .shared = SharedKeys},
};

}  // namespace qb
