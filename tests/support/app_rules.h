// The stand-ins for the two programs' rules at the app layer: the console
// stand-ins with the keys both programs share, for the tests of the shared
// main program, the settings screen and its commands. A program's own keys,
// modes and navigation are tested with that program, on its real rules.
#pragma once

#include "app/shared_keys.h"
#include "model/program_kind.h"
#include "tests/support/test_rules.h"

namespace qbtest {

// The app-level stand-in of the program of this format kind.
inline const qb::ProgramRules& AppRules(qb::ProgramKind kind) {
  static const qb::ProgramRules boot = standin::RulesOf(qb::ProgramKind::Bootdesk, qb::SharedKeys);
  static const qb::ProgramRules live = standin::RulesOf(qb::ProgramKind::Livedsk, qb::SharedKeys);
  return kind == qb::ProgramKind::Livedsk ? live : boot;
}

}  // namespace qbtest
