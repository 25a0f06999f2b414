// BOOTDESK's rules: its title, files and message 3, and the gap-setting mode
// whose model is never remembered.
#include "bootdesk/bootdesk_rules.h"

#include "app/shared_keys.h"
#include "bootdesk/gap_mode.h"
#include "console/terminal.h"
#include "model/name_field.h"
#include "model/program_kind.h"

namespace qb {

namespace {

// The model is remembered for the next start, except in the gap-setting mode
// (its exact name, as the file's form: see kGapSettingModeName).
bool RemembersModel(const Program& p) {
  return NameOf(p.model.CurrentModeName) != kGapSettingModeName;
}

// Back from the settings screen: one level up, to the mode list.
uint8_t BackOneLevel(const Program& p) {
  return static_cast<uint8_t>(p.main.NavLevel - 1);
}

// F5 is kept for gap mode and taken silently in the normal mode.
constexpr KeyBinding kKeys[] = {{key::F5, nullptr}};

const ScreenMode* const kModes[] = {&kGapMode};

// Message 3: the settings take effect once the printer is switched off.
constexpr TextPiece kSendQuestion[] = {
    {"打印机设置将被改变。如果您现在关机，您的设置将变为有效。您想改变设置吗 ? (Y 或 N)", 0}};

}  // namespace

const ProgramRules kBootdeskRules = {
    .texts = {.commandName = "bootdesk",
              .title = "打印机启动工具",
              .sendQuestion = kSendQuestion,
              .purpose = "start-up settings"},
    .files = {.formatKind = ProgramKind::Bootdesk,
              .modelPatterns = kBootdeskModelPatterns,
              .selectionFile = "BOOTDESK.DEF",
              .offersDataFile = false},
    .hooks = {.afterPrinterChosen = nullptr,
              .backLevel = BackOneLevel,
              .remembersModel = RemembersModel,
              .modeFor = EnterBootdeskMode},
    .keys = {.modes = kModes, .own = kKeys, .shared = SharedKeys},
};

}  // namespace qb
