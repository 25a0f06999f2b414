// A small lexer over a model source that knows just enough TOML (strings of
// the four kinds, comments, where keys and values stand) to tell where
// non-ASCII characters are.
#include "tools/qbmodel/source_guard.h"

#include <cstdint>
#include <vector>

#include "tools/qbmodel/quoting.h"

namespace qb::source {

namespace {

// Where the walk stands. The three escape contexts follow a backslash in a
// basic string: the reader looks at the next character (and, after a
// line-ending backslash, at every blank and line break up to the next text)
// with tests that are not safe on non-ASCII characters.
enum class Context {
  Code,
  Comment,
  Basic,
  BasicEscape,
  Literal,
  MultiBasic,
  MultiBasicEscape,
  LineEndEscape,
  MultiLiteral
};

// Number of c characters in a row from text[i].
size_t RunOf(std::string_view text, size_t i, char c) {
  size_t n = 0;
  while (i + n < text.size() && text[i + n] == c) ++n;
  return n;
}

// True for the blanks and line-break bytes a line-ending backslash skips.
bool IsBlankOrBreak(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where non-ASCII characters may stand.
bool AllowsNonAscii(Context context) {
  return context == Context::Comment || context == Context::Basic || context == Context::Literal ||
         context == Context::MultiBasic || context == Context::MultiLiteral;
}

// The walk over the ASCII characters. Outside strings it follows where a key
// or a value begins: the reader reads a bare value (a number, a date) on
// through every character but a blank, ',', ']', '}' and '#', so a quote
// opens a string only at the start of a key or a value; anywhere else what
// follows is code. Ambiguous spellings fall back to Code, the stricter side.
class Lexer {
 public:
  Context context = Context::Code;

  // Walks the ASCII character at text[i]; how many bytes it took.
  size_t Step(std::string_view text, size_t i) {
    char c = text[i];
    switch (context) {
      case Context::Code:
        return StepCode(text, i);
      case Context::Comment:
        if (c == '\n') EndLine();
        return 1;
      case Context::Basic:
        if (c == '\\') context = Context::BasicEscape;
        if (c == '"') context = Context::Code;
        if (c == '\n') EndLine();
        return 1;
      case Context::BasicEscape:
        context = Context::Basic;
        if (c == '\n') EndLine();
        return 1;
      case Context::Literal:
        if (c == '\'') context = Context::Code;
        if (c == '\n') EndLine();
        return 1;
      case Context::MultiBasicEscape:
        context = IsBlankOrBreak(c) ? Context::LineEndEscape : Context::MultiBasic;
        return 1;
      case Context::LineEndEscape:
        if (IsBlankOrBreak(c)) return 1;
        context = Context::MultiBasic;
        return Step(text, i);
      case Context::MultiBasic:
      case Context::MultiLiteral: {
        char quote = context == Context::MultiBasic ? '"' : '\'';
        if (quote == '"' && c == '\\') {
          context = Context::MultiBasicEscape;
          return 1;
        }
        if (c != quote) return 1;
        // Up to two quotes may stand before the closing three; a longer run
        // is malformed, and the whole run ends the string either way.
        size_t run = RunOf(text, i, quote);
        if (run >= 3) context = Context::Code;
        return run;
      }
    }
    return 1;
  }

 private:
  // A line break outside strings: a key begins next unless an array is open.
  void EndLine() {
    context = Context::Code;
    atStart_ = true;
    if (nesting_.empty()) inValue_ = false;
  }

  // Code: separators, brackets, comments and the start of strings.
  size_t StepCode(std::string_view text, size_t i) {
    char c = text[i];
    if (c == '\n') {
      EndLine();
      return 1;
    }
    if (c == ' ' || c == '\t' || c == '\r') return 1;
    if (c == '#') {
      context = Context::Comment;
      return 1;
    }
    if ((c == '"' || c == '\'') && atStart_) {
      atStart_ = false;
      size_t run = RunOf(text, i, c);
      if (run >= 3) {
        context = c == '"' ? Context::MultiBasic : Context::MultiLiteral;
        return 3;
      }
      if (run == 2) return 2;  // an empty string
      context = c == '"' ? Context::Basic : Context::Literal;
      return 1;
    }
    Separator(c);
    return 1;
  }

  // Follows '=', arrays and inline tables, so that keys and values are told
  // apart and the start of each is known.
  void Separator(char c) {
    char open = nesting_.empty() ? 0 : nesting_.back();
    bool wasAtStart = atStart_;
    atStart_ = false;
    if (c == '=' && !inValue_) {
      inValue_ = true;
      atStart_ = true;
    } else if (c == '.' && !inValue_) {
      atStart_ = true;  // the next part of a dotted key
    } else if (c == ',') {
      if (open == '{') inValue_ = false;
      atStart_ = true;
    } else if (c == '[' && wasAtStart) {
      if (inValue_) nesting_.push_back('[');
      atStart_ = true;
    } else if (c == '{' && wasAtStart && inValue_) {
      nesting_.push_back('{');
      inValue_ = false;
      atStart_ = true;
    } else if ((c == ']' && open == '[') || (c == '}' && open == '{')) {
      nesting_.pop_back();
      inValue_ = true;
    }
  }

  bool atStart_ = true;        // a key or a value may begin here
  bool inValue_ = false;       // a value is being read (else a key)
  std::vector<char> nesting_;  // open arrays and inline tables within a value
};

}  // namespace

// A BOM is EF BB BF at the very start.
size_t ByteOrderMarkLength(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// Walks the text once, counting lines and columns.
bool CheckSourceCharacters(std::string_view text, CharacterProblem* problem) {
  Lexer lexer;
  size_t line = 1, column = 1;
  auto fail = [&](const char* what) {
    if (problem) *problem = {line, column, what};
    return false;
  };
  for (size_t i = ByteOrderMarkLength(text); i < text.size();) {
    if (static_cast<uint8_t>(text[i]) >= 0x80) {
      size_t n = tool::Utf8SequenceLength(text, i);
      if (n == 0) return fail("not valid UTF-8");
      if (lexer.context == Context::Code)
        return fail("a non-ASCII character outside a string or comment");
      if (!AllowsNonAscii(lexer.context)) return fail("a non-ASCII character after a backslash");
      i += n;
      ++column;
      continue;
    }
    size_t taken = lexer.Step(text, i);
    for (size_t k = 0; k < taken; ++k) {
      if (text[i + k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    i += taken;
  }
  return true;
}

}  // namespace qb::source
