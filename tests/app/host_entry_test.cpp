// The programs' own end for an exception nobody catches: what() on standard
// error, then the abort that the crash handlers see.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(UncaughtException, EndsWithItsTextAndAnAbort) {
  EXPECT_DEATH(
      {
        try {
          throw std::runtime_error("no such port");
        } catch (...) {
          __gnu_cxx::__verbose_terminate_handler();
        }
      },
      "terminate called after throwing an exception\n  what\\(\\):  no such port");
  EXPECT_DEATH(
      {
        try {
          throw 15;
        } catch (...) {
          __gnu_cxx::__verbose_terminate_handler();
        }
      },
      "terminate called after throwing an exception\n$");
  EXPECT_DEATH(__gnu_cxx::__verbose_terminate_handler(),
               "terminate called without an active exception");
}

}  // namespace
