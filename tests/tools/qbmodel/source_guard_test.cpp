// Sources with non-ASCII characters where the TOML reader cannot take them
// are refused with the line and column; those in strings and comments build.
#include "tools/qbmodel/source_guard.h"

#include "qbmodel_fixture.h"

namespace {

struct GuardCase {
  const char* what;
  std::string source;
  const char* error;  // the whole error, or null when the source passes the guard
};

TEST(SourceGuard, NonAsciiOutsideStringsIsAnErrorWithLineAndColumn) {
  const GuardCase cases[] = {
      {"smallest crashing input", "\xEF\xBB\x9F\x61\x32",
       "qx.toml:1:1: a non-ASCII character outside a string or comment"},
      {"bare key", "\xC3\xA9 = 1",
       "qx.toml:1:1: a non-ASCII character outside a string or comment"},
      {"after a value on a later line", "a = \"x\"\nb = 12\xC3\xA9\n",
       "qx.toml:2:7: a non-ASCII character outside a string or comment"},
      {"quote right after a number", "a = 1\"\xC3\xA9\"",
       "qx.toml:1:7: a non-ASCII character outside a string or comment"},
      {"dot and quote after a hex number", "a = 0xA.\"\xC3\xA9\"",
       "qx.toml:1:10: a non-ASCII character outside a string or comment"},
      {"equals sign inside a value", "a = 1~x.=\"\"\"\xC3\xA9\"\"\"",
       "qx.toml:1:13: a non-ASCII character outside a string or comment"},
      {"bracket right after a number", "a = 1[\"\xC3\xA9\"]",
       "qx.toml:1:8: a non-ASCII character outside a string or comment"},
      {"quote after a date", "a = 1979-05-27T07:32:00\"\xC3\xA9\"",
       "qx.toml:1:25: a non-ASCII character outside a string or comment"},
      {"after the closing quotes of a multi-line string", "a = \"\"\"x\"\"\"\"  \"\xC3\xA9\"",
       "qx.toml:1:16: a non-ASCII character outside a string or comment"},
      {"backslash before non-ASCII", "a = \"\"\"\\\xC3\xA9\"\"\"",
       "qx.toml:1:9: a non-ASCII character after a backslash"},
      {"first text after a line-ending backslash", "a = \"\"\"\\\n  \xE3\x80\x80x\"\"\"",
       "qx.toml:2:3: a non-ASCII character after a backslash"},
      {"invalid UTF-8 in a string", "a = \"\xFF\"", "qx.toml:1:6: not valid UTF-8"},
      {"overlong form", "# \xC0\xAF", "qx.toml:1:3: not valid UTF-8"},
      {"surrogate", "a = '\xED\xA0\x80'", "qx.toml:1:6: not valid UTF-8"},
      {"cut-off sequence at the end", "# \xE4\xB8", "qx.toml:1:3: not valid UTF-8"},
  };
  for (const GuardCase& c : cases) {
    qbtest::Image image;
    std::vector<std::string> errors;
    EXPECT_FALSE(
        qb::CompileModelSource(c.source, "qx.toml", qb::ProgramKind::Bootdesk, image, errors))
        << c.what;
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0], c.error) << c.what;
  }
}

TEST(SourceGuard, NonAsciiInStringsCommentsAndQuotedKeysPasses) {
  for (const char* source : {
           "a = \"\xC3\xA9\"  # \xC3\xA9\n",
           "a = '\xC3\xA9'\nb = '''\n\xC3\xA9'''\nc = \"\"\"\xC3\xA9\"\"\"\"\n",
           "\"\xC3\xA9\" = 1\n[t.\"\xC3\xA9\"]\n",
           "a = [\n  1, # \xC3\xA9\n  \"\xC3\xA9\", { b.\"\xC3\xA9\" = 1 }\n]\n",
           "a = \"\"\"x\\\n   y\xC3\xA9\"\"\"\n",
           "\xEF\xBB\xBF"
           "a = \"\xC3\xA9\"\n",
       })
    EXPECT_TRUE(qb::source::CheckSourceCharacters(source, nullptr)) << source;
}

// A source with Chinese texts in every kind of string, and a byte order mark, builds.
TEST(SourceGuard, SourceWithByteOrderMarkAndChineseTextsBuilds) {
  qbtest::Image image = qbtest::Build(
      "\xEF\xBB\xBFprinterName = \"甲\"  # 乙\nmodeName = \"CODEX\"\n[[item]]\nlabel = \"a\"\n"
      "\"displayName\" = '''丙'''\nvalues = [ { displayName = '丁', command = '\\e@' } ]\n");
  ASSERT_GT(image.size(), 0x144u);
  EXPECT_EQ(image[0], 0xBC);  // 甲 in GB2312
}

}  // namespace
