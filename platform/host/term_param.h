// A terminfo string with parameters (a cursor move, a colour), formatted
// without tparm when it is made only of literal bytes, %i, %p1/%p2 and %d, as
// the common terminals' moves are; any other form goes through tiparm. Delay
// padding ($<...>) is dropped: the programs never pad their output. A string
// that takes string parameters counts as absent.
#pragma once

#include <string>
#include <vector>

namespace qb {

class TermParam {
 public:
  TermParam() = default;
  // Takes a capability's text as terminfo holds it ("" when absent).
  explicit TermParam(std::string capability);
  bool Present() const { return !capability_.empty(); }
  // Appends the string for the parameters.
  void Append(std::string& out, int p1, int p2 = 0) const;
  // The string for the parameters into buf (at least kMaxBytes long); its length.
  int Format(char* buf, int p1, int p2 = 0) const;
  static constexpr int kMaxBytes = 64;

 private:
  struct Piece {
    std::string text;  // literal bytes before the parameter
    int param = 0;     // 1 or 2; 0 for the literal tail
  };
  std::string capability_;
  bool simple_ = false;
  bool increment_ = false;  // %i: both parameters count from 1
  std::vector<Piece> pieces_;
};

// The capability without its delay padding.
std::string WithoutPadding(const std::string& capability);

}  // namespace qb
