// The real rules of each program by its kind, for the tests of the programs
// themselves and the whole-program tests that run both from one table of cases.
#pragma once

#include "bootdesk/bootdesk_rules.h"
#include "livedsk/livedsk_rules.h"
#include "model/program_kind.h"

namespace qbtest {

// The constant rules the program of this kind hands to the shared code.
inline const qb::ProgramRules& RulesOf(qb::ProgramKind kind) {
  return kind == qb::ProgramKind::Livedsk ? qb::kLivedskRules : qb::kBootdeskRules;
}

}  // namespace qbtest
