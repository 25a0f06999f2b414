// The screens rig on a program's real rules, for the tests of the programs.
#pragma once

#include "model/program_kind.h"
#include "tests/support/rules_of.h"
#include "tests/support/screens_fixture.h"

namespace qbtest {

// The screens rig on the real rules of the program of this kind.
struct ProgramRig : Rig {
  explicit ProgramRig(qb::ProgramKind kind = qb::ProgramKind::Bootdesk) : Rig(RulesOf(kind)) {}
};

}  // namespace qbtest
