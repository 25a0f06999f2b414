// Compiling and evaluating terminfo's parameterised strings.
#include "platform/host/display/term_param.h"

#include <algorithm>
#include <cstring>

namespace qb {

namespace {

using Step = TermParam::Step;

// What a step does.
enum Op : uint8_t {
  kText,       // literal bytes of the capability
  kPrint,      // a printf conversion of the popped number (code: d o x X c)
  kParam,      // push parameter `value` (0-based)
  kSetVar,     // pop into variable `code` (a-z dynamic, A-Z static)
  kGetVar,     // push variable `code`
  kConst,      // push `value` (%{n}, %'c')
  kBinary,     // pop y, pop x, push x `code` y
  kUnary,      // pop x, push `code` x (! or ~)
  kIncrement,  // %i: the first two parameters count from 1
  kThen,       // %t: pop; when 0, go on at step `value`
  kElse,       // %e reached after a then part: go on at step `value`
  kNoOp,       // %? and %;
};

// printf flags of a conversion.
enum Flag : uint8_t { kLeft = 1, kPlus = 2, kSpace = 4, kAlternate = 8, kZero = 16 };

// The longest width, precision or constant a string may hold, and the
// longest output before its padding is dropped.
constexpr int kMaxWidth = TermParam::kMaxBytes;
constexpr int kMaxConstant = 1000000000;
constexpr int kMaxRaw = 256;
constexpr int kStackSize = 32;

// The parameter values a string is tried with once it has compiled: every
// formatting the display does takes small numbers like these.
constexpr int kTrialValues[] = {0, 1, 7, 9, 10, 15, 23, 24, 79, 80, 99, 100, 255};

// Reads a run of decimal digits at s[*i] (at most `limit`); false when too large.
bool Digits(const std::string& s, size_t* i, int limit, int* value) {
  int64_t v = 0;
  while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9') {
    v = v * 10 + (s[*i] - '0');
    if (v > limit) return false;
    ++*i;
  }
  *value = static_cast<int>(v);
  return true;
}

// A printf conversion after its %: [:][flags][width][.precision]conversion.
// Without the colon only # and space can be flags, since %- and %+ are the
// operators. *i is on the byte after the %; on success it is on the last
// byte of the conversion.
std::string Conversion(const std::string& s, size_t* i, Step* step) {
  size_t j = *i;
  bool colon = j < s.size() && s[j] == ':';
  if (colon) ++j;
  for (; j < s.size(); ++j) {
    char c = s[j];
    if (c == '#') {
      step->flags |= kAlternate;
    } else if (c == ' ') {
      step->flags |= kSpace;
    } else if (colon && c == '-') {
      step->flags |= kLeft;
    } else if (colon && c == '+') {
      step->flags |= kPlus;
    } else {
      break;
    }
  }
  if (j < s.size() && s[j] == '0') step->flags |= kZero;
  int width = 0, precision = -1;
  if (!Digits(s, &j, kMaxWidth, &width)) return "a width over " + std::to_string(kMaxWidth);
  if (j < s.size() && s[j] == '.') {
    ++j;
    if (!Digits(s, &j, kMaxWidth, &precision))
      return "a precision over " + std::to_string(kMaxWidth);
  }
  if (j >= s.size()) return "a conversion cut short at the end";
  char conversion = s[j];
  if (conversion == 's') return "a string parameter (%s)";
  if (std::strchr("doxXc", conversion) == nullptr || conversion == '\0')
    return std::string("an unknown conversion '%") + s.substr(*i - 1, j - *i + 2) + "'";
  step->op = kPrint;
  step->code = conversion;
  step->width = static_cast<int16_t>(width);
  step->precision = static_cast<int16_t>(precision);
  *i = j;
  return "";
}

// One %-sequence starting at s[*i] (the byte after the %); *i ends on its last byte.
std::string Sequence(const std::string& s, size_t* i, Step* step) {
  char c = s[*i];
  auto next = [&](size_t k) { return *i + k < s.size() ? s[*i + k] : '\0'; };
  switch (c) {
    case '%':
      step->op = kText;
      step->at = static_cast<uint32_t>(*i);
      step->length = 1;
      return "";
    case 'p':
      if (next(1) < '1' || next(1) > '9') return "%p without a parameter number 1-9";
      step->op = kParam;
      step->value = next(1) - '1';
      ++*i;
      return "";
    case 'P':
    case 'g': {
      char v = next(1);
      if (!((v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z')))
        return std::string("%") + c + " without a variable a-z or A-Z";
      step->op = c == 'P' ? kSetVar : kGetVar;
      step->code = v;
      ++*i;
      return "";
    }
    case '\'':
      if (*i + 2 >= s.size() || s[*i + 2] != '\'') return "a character constant %'c' not closed";
      step->op = kConst;
      step->value = static_cast<unsigned char>(s[*i + 1]);
      *i += 2;
      return "";
    case '{': {
      size_t j = *i + 1;
      int value = 0;
      if (!Digits(s, &j, kMaxConstant, &value)) return "a constant too large";
      if (j == *i + 1 || j >= s.size() || s[j] != '}') return "a constant %{n} not closed";
      step->op = kConst;
      step->value = value;
      *i = j;
      return "";
    }
    case 'l':
      return "a string length (%l)";
    case 'i':
      step->op = kIncrement;
      return "";
    case '?':
    case ';':
      step->op = kNoOp;
      step->code = c;
      return "";
    case 't':
    case 'e':
      step->op = c == 't' ? kThen : kElse;
      step->code = c;
      return "";
    case '!':
    case '~':
      step->op = kUnary;
      step->code = c;
      return "";
    default:
      if (c != '\0' && std::strchr("+-*/m&|^=<>AO", c) != nullptr) {
        step->op = kBinary;
        step->code = c;
        return "";
      }
      return Conversion(s, i, step);
  }
}

// Where a step that skips goes on: after the %e or %; that closes its part
// at its own nesting level (%t stops at either, %e only at %;), or the end.
int SkipTarget(const std::vector<Step>& steps, size_t from, bool stopAtElse) {
  int level = 0;
  for (size_t k = from + 1; k < steps.size(); ++k) {
    const Step& s = steps[k];
    if (s.op == kNoOp && s.code == '?') {
      ++level;
    } else if (s.op == kNoOp && s.code == ';') {
      if (level == 0) return static_cast<int>(k + 1);
      --level;
    } else if (s.op == kElse && stopAtElse && level == 0) {
      return static_cast<int>(k + 1);
    }
  }
  return static_cast<int>(steps.size());
}

// Compiles the string into steps; "" or what is wrong with it.
std::string Compile(const std::string& s, std::vector<Step>* steps) {
  steps->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    Step step;
    if (s[i] != '%') {
      size_t end = s.find('%', i);
      if (end == std::string::npos) end = s.size();
      step.op = kText;
      step.at = static_cast<uint32_t>(i);
      step.length = static_cast<uint32_t>(end - i);
      i = end - 1;
    } else {
      ++i;
      if (i >= s.size()) return "a % at the end";
      std::string problem = Sequence(s, &i, &step);
      if (!problem.empty()) return problem;
    }
    steps->push_back(step);
  }
  for (size_t k = 0; k < steps->size(); ++k) {
    Step& step = (*steps)[k];
    if (step.op == kThen || step.op == kElse) step.value = SkipTarget(*steps, k, step.op == kThen);
  }
  return "";
}

// Drops the delay padding ($<...>) from n bytes in place; the length left.
int DropPadding(char* s, int n) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] == '$' && i + 1 < n && s[i + 1] == '<') {
      const void* end = std::memchr(s + i + 2, '>', static_cast<size_t>(n - i - 2));
      if (end != nullptr) {
        i = static_cast<int>(static_cast<const char*>(end) - s);
        continue;
      }
    }
    s[kept++] = s[i];
  }
  return kept;
}

// The evaluator's stack of numbers: popping an empty one gives 0, a push
// onto a full one is lost.
struct Stack {
  int values[kStackSize];
  int size = 0;
  void Push(int v) {
    if (size < kStackSize) values[size++] = v;
  }
  int Pop() { return size > 0 ? values[--size] : 0; }
};

// x op y on wrapping 32-bit numbers; division by 0 gives 0.
int Binary(char op, int x, int y) {
  uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  switch (op) {
    case '+':
      return static_cast<int>(ux + uy);
    case '-':
      return static_cast<int>(ux - uy);
    case '*':
      return static_cast<int>(ux * uy);
    case '/':
      if (y == 0) return 0;
      if (y == -1) return static_cast<int>(0u - ux);
      return x / y;
    case 'm':
      if (y == 0 || y == -1) return 0;
      return x % y;
    case '&':
      return x & y;
    case '|':
      return x | y;
    case '^':
      return x ^ y;
    case '=':
      return x == y;
    case '<':
      return x < y;
    case '>':
      return x > y;
    case 'A':
      return x != 0 && y != 0;
    default:  // 'O'
      return x != 0 || y != 0;
  }
}

// Bytes written into a bounded buffer; full once anything did not fit.
struct Output {
  char* bytes;
  int length = 0;
  bool full = false;
  void Put(const char* s, int n) {
    if (full || length + n > kMaxRaw) {
      full = true;
      return;
    }
    std::memcpy(bytes + length, s, static_cast<size_t>(n));
    length += n;
  }
  void Repeat(char c, int n) {
    for (int k = 0; k < n; ++k) Put(&c, 1);
  }
};

// A number as printf's d, o, x or X would write it, with the step's flags,
// width and precision.
void PrintNumber(const Step& step, int value, Output& out) {
  char digits[16];
  int n = 0;
  uint32_t v = static_cast<uint32_t>(value);
  const char* prefix = "";
  if (step.code == 'd') {
    if (value < 0) {
      v = 0u - v;
      prefix = "-";
    } else if (step.flags & kPlus) {
      prefix = "+";
    } else if (step.flags & kSpace) {
      prefix = " ";
    }
  }
  unsigned base = step.code == 'o' ? 8 : step.code == 'd' ? 10 : 16;
  const char* set = step.code == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  for (uint32_t rest = v; rest != 0; rest /= base) digits[n++] = set[rest % base];
  int precision = step.precision < 0 ? 1 : step.precision;
  int zeros = precision > n ? precision - n : 0;
  // # with o: a leading 0 (the top digit is never one of its own).
  if ((step.flags & kAlternate) && step.code == 'o' && zeros == 0) zeros = 1;
  if ((step.flags & kAlternate) && (step.code == 'x' || step.code == 'X') && v != 0)
    prefix = step.code == 'x' ? "0x" : "0X";
  int prefixLength = static_cast<int>(std::strlen(prefix));
  int size = prefixLength + zeros + n;
  int pad = std::max(0, step.width - size);
  bool zeroPad = (step.flags & kZero) && !(step.flags & kLeft) && step.precision < 0;
  if (!(step.flags & kLeft) && !zeroPad) out.Repeat(' ', pad);
  out.Put(prefix, prefixLength);
  if (zeroPad) out.Repeat('0', pad);
  out.Repeat('0', zeros);
  for (int k = n - 1; k >= 0; --k) out.Put(&digits[k], 1);
  if (step.flags & kLeft) out.Repeat(' ', pad);
}

// A character conversion: the number's low byte. A 0 would end the string on
// its way to the terminal, so it goes out as 0x80, which terminals that
// strip the eighth bit take as 0.
void PrintChar(const Step& step, int value, Output& out) {
  char c = static_cast<char>(value == 0 ? 0x80 : value & 0xFF);
  int pad = step.width > 1 ? step.width - 1 : 0;
  if (!(step.flags & kLeft)) out.Repeat(' ', pad);
  out.Put(&c, 1);
  if (step.flags & kLeft) out.Repeat(' ', pad);
}

// The padding-free output of the steps for nine parameters.
bool Run(const std::string& text, const std::vector<Step>& steps, const int* given,
         std::array<int, 26>& statics, char* buf, int* length) {
  int params[9];
  std::memcpy(params, given, sizeof params);
  int dynamics[26] = {};
  Stack stack;
  char raw[kMaxRaw];
  Output out{raw};
  for (size_t k = 0; k < steps.size() && !out.full; ++k) {
    const Step& s = steps[k];
    switch (s.op) {
      case kText:
        out.Put(text.data() + s.at, static_cast<int>(s.length));
        break;
      case kPrint:
        if (s.code == 'c') {
          PrintChar(s, stack.Pop(), out);
        } else {
          PrintNumber(s, stack.Pop(), out);
        }
        break;
      case kParam:
        stack.Push(params[s.value]);
        break;
      case kSetVar:
        (s.code >= 'a' ? dynamics[s.code - 'a'] : statics[s.code - 'A']) = stack.Pop();
        break;
      case kGetVar:
        stack.Push(s.code >= 'a' ? dynamics[s.code - 'a'] : statics[s.code - 'A']);
        break;
      case kConst:
        stack.Push(s.value);
        break;
      case kBinary: {
        int y = stack.Pop();
        int x = stack.Pop();
        stack.Push(Binary(s.code, x, y));
        break;
      }
      case kUnary: {
        int x = stack.Pop();
        stack.Push(s.code == '!' ? !x : ~x);
        break;
      }
      case kIncrement:
        params[0] = Binary('+', params[0], 1);
        params[1] = Binary('+', params[1], 1);
        break;
      case kThen:
        if (stack.Pop() == 0) k = static_cast<size_t>(s.value) - 1;
        break;
      case kElse:
        k = static_cast<size_t>(s.value) - 1;
        break;
      default:
        break;
    }
  }
  if (out.full) return false;
  int n = DropPadding(raw, out.length);
  if (n > TermParam::kMaxBytes) return false;
  std::memcpy(buf, raw, static_cast<size_t>(n));
  *length = n;
  return true;
}

// The most bytes the steps can write, before padding is dropped: every jump
// goes forward, so each step runs at most once, and a number takes at most
// its sign or 0x, eleven digits and its precision, or its width.
int64_t MostBytes(const std::vector<Step>& steps) {
  int64_t most = 0;
  for (const Step& s : steps) {
    if (s.op == kText) most += s.length;
    if (s.op == kPrint) most += std::max<int>(s.width, s.code == 'c' ? 1 : 13 + s.precision);
  }
  return most;
}

// "" when the compiled string formats within bounds for every trial pair
// of parameters, which leaves the static variables as they were. A string
// that can never write more than a formatting may hold needs no trial.
std::string Trial(const std::string& text, const std::vector<Step>& steps) {
  if (MostBytes(steps) <= TermParam::kMaxBytes) return "";
  std::array<int, 26> statics{};
  char buf[TermParam::kMaxBytes];
  for (int p1 : kTrialValues) {
    for (int p2 : kTrialValues) {
      int params[9] = {p1, p2};
      int length = 0;
      if (!Run(text, steps, params, statics, buf, &length))
        return "output over " + std::to_string(TermParam::kMaxBytes) + " bytes for " +
               std::to_string(p1) + "," + std::to_string(p2);
    }
  }
  return "";
}

// True when the steps are text, %i and parameters printed with a plain %d
// (no padding, variables, arithmetic or conditions), and the longest output
// fits: such a string is formatted without the evaluator.
bool IsPlain(const std::string& text, const std::vector<Step>& steps) {
  if (text.find("$<") != std::string::npos) return false;
  int room = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& s = steps[k];
    if (s.op == kText) {
      room += static_cast<int>(s.length);
    } else if (s.op == kPrint) {
      if (s.code != 'd' || s.flags != 0 || s.width != 0 || s.precision >= 0) return false;
      if (k == 0 || steps[k - 1].op != kParam) return false;
      room += 11;
    } else if (s.op != kIncrement &&
               !(s.op == kParam && k + 1 < steps.size() && steps[k + 1].op == kPrint)) {
      return false;
    }
  }
  return room <= TermParam::kMaxBytes;
}

}  // namespace

std::string WithoutPadding(const std::string& capability) {
  std::string out = capability;
  out.resize(static_cast<size_t>(DropPadding(out.data(), static_cast<int>(out.size()))));
  return out;
}

std::string TermParamProblem(const std::string& capability) {
  std::vector<Step> steps;
  std::string problem = Compile(capability, &steps);
  return problem.empty() ? Trial(capability, steps) : problem;
}

// Compiles the string and tries it; one that fails either counts as absent.
TermParam::TermParam(std::string capability) : capability_(std::move(capability)) {
  usable_ = !capability_.empty() && Compile(capability_, &steps_).empty() &&
            Trial(capability_, steps_).empty();
  if (!usable_) steps_.clear();
  plain_ = usable_ && IsPlain(capability_, steps_);
}

int TermParam::Format(char* buf, int p1, int p2) const {
  if (!usable_) return 0;
  if (plain_ && p1 >= 0 && p2 >= 0) return FormatPlain(buf, p1, p2);
  int params[9] = {p1, p2};
  int length = 0;
  return Run(capability_, steps_, params, statics_, buf, &length) ? length : 0;
}

// Formats a plain string (see IsPlain) for parameters that are not negative.
int TermParam::FormatPlain(char* buf, int p1, int p2) const {
  int64_t params[9] = {p1, p2};
  int n = 0;
  for (const Step& s : steps_) {
    switch (s.op) {
      case kText:
        std::memcpy(buf + n, capability_.data() + s.at, s.length);
        n += static_cast<int>(s.length);
        break;
      case kIncrement:
        ++params[0];
        ++params[1];
        break;
      case kParam: {
        char digits[12];
        int d = 0;
        for (int64_t v = params[s.value]; d == 0 || v != 0; v /= 10)
          digits[d++] = static_cast<char>('0' + v % 10);
        while (d > 0) buf[n++] = digits[--d];
        break;
      }
      default:
        break;
    }
  }
  return n;
}

int TermParam::Length(int p1, int p2) const {
  if (usable_ && plain_ && p1 >= 0 && p2 >= 0) return PlainLength(p1, p2);
  char buf[kMaxBytes];
  return Format(buf, p1, p2);
}

// What FormatPlain writes for the parameters, counted: the text, and the
// digits of each parameter printed.
int TermParam::PlainLength(int p1, int p2) const {
  int64_t params[9] = {p1, p2};
  int n = 0;
  for (const Step& s : steps_) {
    switch (s.op) {
      case kText:
        n += static_cast<int>(s.length);
        break;
      case kIncrement:
        ++params[0];
        ++params[1];
        break;
      case kParam:
        for (int64_t v = params[s.value]; v >= 10; v /= 10) ++n;
        ++n;
        break;
      default:
        break;
    }
  }
  return n;
}

void TermParam::Append(std::string& out, int p1, int p2) const {
  char buf[kMaxBytes];
  out.append(buf, static_cast<size_t>(Format(buf, p1, p2)));
}

}  // namespace qb
