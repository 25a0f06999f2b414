// The monkey on LIVEDSK's rules over its sample models.
#include "tests/app/monkey/monkey.h"

#include "livedsk/livedsk_rules.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Programs, Monkey,
                         ::testing::Values(MonkeyCase{
                             ProgramKind::Livedsk,
                             &kLivedskRules,
                             {"QB6100C.STE", "QB6100Q.STE", "QB820A.STE", "QB820B.STE"}}),
                         [](const auto&) { return "Livedsk"; });

}  // namespace
