// The monkey on BOOTDESK's rules over its sample models.
#include "tests/app/monkey/monkey.h"

#include "bootdesk/bootdesk_rules.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    Programs, Monkey,
    ::testing::Values(MonkeyCase{
        ProgramKind::Bootdesk, &kBootdeskRules, {"QB2480C.STA", "QB2480Q.STA", "QB2480G.GAP"}}),
    [](const auto&) { return "Bootdesk"; });

}  // namespace
