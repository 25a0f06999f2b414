// F4 on the settings screen: the next interface of the program's cycle, shown
// in the header with nothing else drawn.
#include <gtest/gtest.h>

#include <string>

#include "app/shared_keys.h"
#include "tests/app/send_fixture.h"

namespace qbtest {
using namespace qb;
namespace {

const std::string kFile = "\xCE\xC4\xBC\xFE";  // "文件"

TEST(NextInterface, HeaderShowsTheNewNameAndNothingElseIsDrawn) {
  SendRig r(ProgramKind::Livedsk);
  r.p.term.PrinterPortCount = 2;
  ChangeInterface(r.p);
  EXPECT_EQ(r.console.Screen().RowBytes(2).substr(73, 4), "LPT2");
  ChangeInterface(r.p);
  EXPECT_EQ(r.console.Screen().RowBytes(2).substr(73, 4), kFile);
  for (int row = 4; row <= 24; ++row)
    EXPECT_EQ(r.console.Screen().RowBytes(row), std::string(80, ' ')) << row;
}

}  // namespace
}  // namespace qbtest
