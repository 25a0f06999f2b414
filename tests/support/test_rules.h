// Stand-ins for the two programs' rules, made of console-level data alone,
// for the tests of the shared code below the programs: each format kind with
// the words and files of the program that reads it, but none of a program's
// own behaviour (back one level, every model remembered, the normal mode
// only, no step after a printer is chosen) and no keys. A test of what a
// program itself does belongs with that program's tests, on its real rules.
#pragma once

#include <cstdint>

#include "console/program.h"
#include "model/program_kind.h"

namespace qbtest {

namespace standin {

// Back from the settings screen: one level up.
inline uint8_t BackOneLevel(const qb::Program& p) {
  return static_cast<uint8_t>(p.main.NavLevel - 1);
}

// Every chosen model is remembered.
inline bool RemembersEveryModel(const qb::Program&) {
  return true;
}

// The normal mode of the settings screen, for every model.
inline const qb::ScreenMode& NormalMode(qb::Program&) {
  return qb::kCommandMode;
}

// No shared keys.
inline qb::KeyTable NoKeys() {
  return {};
}

// Message 3 as each program words it.
inline constexpr qb::TextPiece kOneLineQuestion[] = {
    {"打印机设置将被改变。如果您现在关机，您的设置将变为有效。您想改变设置吗 ? (Y 或 N)", 0}};
inline constexpr qb::TextPiece kTwoLineQuestion[] = {{"打印机设置将被改变。", 42},
                                                     {"您想改变设置吗 ? (Y 或 N)", 0}};

// The stand-in of the format kind, with the shared keys given.
inline qb::ProgramRules RulesOf(qb::ProgramKind kind, qb::KeyTable (*shared)()) {
  bool boot = kind == qb::ProgramKind::Bootdesk;
  return {.texts = {.commandName = boot ? "bootdesk" : "livedsk",
                    .title = boot ? "打印机启动工具" : "打印机设置工具",
                    .sendQuestion = boot ? std::span<const qb::TextPiece>(kOneLineQuestion)
                                         : std::span<const qb::TextPiece>(kTwoLineQuestion),
                    .purpose = boot ? "start-up settings" : "settings"},
          .files = {.formatKind = kind,
                    .modelPatterns = qb::ModelFilePatterns(kind),
                    .selectionFile = boot ? "BOOTDESK.DEF" : "LIVEDSK.DEF",
                    .offersDataFile = !boot},
          .hooks = {.afterPrinterChosen = nullptr,
                    .backLevel = BackOneLevel,
                    .remembersModel = RemembersEveryModel,
                    .modeFor = NormalMode},
          .keys = {.modes = {}, .own = {}, .shared = shared}};
}

}  // namespace standin

// The console-level stand-in of the program of this format kind: no keys at all.
inline const qb::ProgramRules& TestRules(qb::ProgramKind kind) {
  static const qb::ProgramRules boot = standin::RulesOf(qb::ProgramKind::Bootdesk, standin::NoKeys);
  static const qb::ProgramRules live = standin::RulesOf(qb::ProgramKind::Livedsk, standin::NoKeys);
  return kind == qb::ProgramKind::Livedsk ? live : boot;
}

}  // namespace qbtest
