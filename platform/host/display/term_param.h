// A terminfo string with parameters (a cursor move, a colour), formatted by
// our own evaluator of terminfo's whole parameter language: %p1-%p9, the
// printf conversions %d %o %x %X %c with flags, width and precision,
// constants, arithmetic and logic, %i, variables and %? %t %e %;. A terminal
// description is the user's own input: the string is compiled once and
// checked, and every formatting is bounded in time (the language has no
// loops) and in output. A string that is malformed, takes string parameters
// (%s, %l: there are none to give) or formats too long counts as absent.
// Delay padding ($<...>) is dropped: the programs never pad their output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qb {

class TermParam {
 public:
  TermParam() = default;
  // Takes a capability's text as terminfo holds it ("" when absent).
  explicit TermParam(std::string capability);
  bool Present() const { return usable_; }
  // Appends the string for the parameters (nothing when absent).
  void Append(std::string& out, int p1, int p2 = 0) const;
  // The string for the parameters into buf (at least kMaxBytes long); its
  // length, 0 when absent or when these parameters make it too long.
  int Format(char* buf, int p1, int p2 = 0) const;
  // The length Format gives for the parameters, counted without formatting
  // where the string is plain.
  int Length(int p1, int p2 = 0) const;
  static constexpr int kMaxBytes = 64;

  // One step of a compiled string.
  struct Step {
    uint8_t op = 0;     // what the step does (an Op of the evaluator)
    char code = 0;      // the operator, conversion or variable letter
    uint8_t flags = 0;  // printf flags of a conversion
    int16_t width = 0;  // printf width of a conversion
    int16_t precision = -1;
    int value = 0;                // parameter number, constant, jump target
    uint32_t at = 0, length = 0;  // literal text: where in the capability
  };

 private:
  int FormatPlain(char* buf, int p1, int p2) const;
  int PlainLength(int p1, int p2) const;

  std::string capability_;
  std::vector<Step> steps_;
  bool usable_ = false;
  bool plain_ = false;  // text and plain %d only: formatted without the evaluator
  // %PA..%PZ: kept from one formatting of the string to the next.
  mutable std::array<int, 26> statics_{};
};

// The capability without its delay padding.
std::string WithoutPadding(const std::string& capability);

// Why a capability's text cannot be formatted ("" when it can, or when it
// is empty): malformed, string parameters, or too long.
std::string TermParamProblem(const std::string& capability);

}  // namespace qb
