// Build errors name the source file, the line and the field; sources with
// hex, escapes, names for defaults and pattern files build the right bytes.
#include "model/model_file.h"
#include "qbmodel_fixture.h"

namespace {

using qbtest::Image;

// The errors of a source that must not build.
std::vector<std::string> Errors(const std::string& source, const std::string& path = "qx.toml") {
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value. A source that builds after all is recorded as a failure with its text, and the caller
  // still gets the list, possibly empty, so callers check its size before indexing.
  Image image;
  std::vector<std::string> errors;
  EXPECT_FALSE(qb::CompileModelSource(source, path, qb::ProgramKind::Bootdesk, image, errors))
      << source;
  return errors;
}

// A one-item CODEX source with the given item lines (the item table starts on line 4).
std::string OneItem(const std::string& lines) {
  return "printerName = \"T\"\nmodeName = \"CODEX\"\n[[item]]\nlabel = \"paper\"\n" + lines;
}

struct BadSource {
  const char* what;
  std::string source;
  const char* message;  // the whole first error
};

TEST(BuildErrors, NameFileLineAndField) {
  // The sizes in the messages follow from the sources: nine Chinese characters at two bytes each
  // make 18, and \e, ~ and fifteen more characters make 17. The commands are TOML literal strings
  // in single quotes, so their backslashes reach the model compiler undecoded. In the syntax case
  // the line has 16 characters, which puts the offending line break at column 17.
  const BadSource cases[] = {
      {"text too long in GB2312", OneItem("displayName = \"纸张尺寸和进纸方式\"\nvalues = []\n"),
       "qx.toml:5: item 'paper' displayName: text is 18 bytes in GB2312, the field holds 15"},
      {"character outside GB2312", OneItem("helpText = \"价格 €5\"\nvalues = []\n"),
       "qx.toml:5: item 'paper' helpText: character U+20AC '€' has no GB2312 form"},
      {"unknown link label",
       OneItem("values = [\n  { displayName = \"A4\", command = '\\e1' },\n"
               "  { displayName = \"B5\", link = \"nowhere\" },\n]\n"),
       "qx.toml:7: item 'paper' value 'B5' link: no item is labelled 'nowhere'"},
      {"command longer than a ValueEntry holds",
       OneItem("values = [ { displayName = \"A4\", command = '\\e~0123456789ABCDE' } ]\n"),
       "qx.toml:5: item 'paper' value 'A4' command: command is 17 bytes, the field holds 15"},
      {"unknown escape", OneItem("values = [ { displayName = \"A4\", command = '\\q' } ]\n"),
       "qx.toml:5: item 'paper' value 'A4' command: unknown escape '\\q' (use \\e \\xHH \\\\ \\n "
       "\\r \\t \\f \\0)"},
      {"bad hex", OneItem("values = [ { displayName = \"A4\", command_hex = \"1B 4\" } ]\n"),
       "qx.toml:5: item 'paper' value 'A4' command_hex: not a pair of hex digits at character 4"},
      {"misspelt key", OneItem("dispalyName = \"纸\"\nvalues = []\n"),
       "qx.toml:5: item 'paper' dispalyName: unknown key"},
      {"default naming no value",
       OneItem("default = \"A3\"\nvalues = [ { displayName = \"A4\" } ]\n"),
       "qx.toml:5: item 'paper' default: no value is named 'A3'"},
      {"group out of range", OneItem("group = 256\nvalues = []\n"),
       "qx.toml:5: item 'paper' group: must be an integer from 0 to 255"},
      {"header text too long", "printerName = \"ABCDEFGHIJKLMNOP\"\n",
       "qx.toml:1: printerName: text is 16 bytes in GB2312, the field holds 15"},
      {"TOML syntax", "printerName = \"T\nmodeName = 1\n",
       "qx.toml:1:17: Error while parsing string: unescaped control characters other than TAB "
       "(U+0009) "
       "are explicitly prohibited"},
  };
  for (const BadSource& bad : cases) {
    std::vector<std::string> errors = Errors(bad.source);
    // Guards errors[0] below; a case without errors ends the whole test, so the later cases do not
    // run.
    ASSERT_FALSE(errors.empty()) << bad.what;
    EXPECT_EQ(errors[0], bad.message) << bad.what;
  }
}

// Malformed TOML that trips the parser's own internal checks still gets a
// plain error with the file and line, never an abort.
TEST(BuildErrors, MalformedTomlIsAnErrorNotACrash) {
  for (const char* source :
       {"a = [ } ]\n", "values = [\n  { x = 1 },\n },\n]\n", "[[[1]]]\n", "[[=\n", "[,\n"}) {
    std::vector<std::string> errors = Errors(source);
    // One error exactly: a source that does not parse yields no field errors on top.
    ASSERT_EQ(errors.size(), 1u) << source;
    EXPECT_EQ(errors[0].rfind("qx.toml:", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("Error while parsing"), std::string::npos) << errors[0];
  }
}

TEST(BuildErrors, EveryProblemIsReportedNotOnlyTheFirst) {
  auto errors = Errors(OneItem(
      "displayName = \"纸张尺寸和进纸方式\"\nkeyword = \"€\"\nvalues = []\n[[item]]\nlabel = "
      "\"paper\"\nvalues = []\n"));
  // The three are the 18-byte displayName, the keyword outside GB2312 and the second item's label,
  // which repeats the "paper" that OneItem gives the first. The label error is expected last, in
  // source order.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[2].find("label: the label is used by an earlier item"), std::string::npos);
}

TEST(BuildSource, SpellingsOfCommandsGiveTheSameBytes) {
  // The raw literal passes the backslashes through to TOML. command_raw spells out the leading
  // count byte, 04 for four bytes, while the other two forms leave it to the compiler.
  Image image = qbtest::Build(R"(
printerName = "T"
modeName = "CODEX"
[[item]]
label = "a"
default = "二"
current = 0
values = [
  { displayName = "一", command = '\e@\x01\\' },
  { displayName = "二", command_hex = "1B 40 01 5C" },
  { displayName = "三", command_raw = "04 1B 40 01 5C" },
])");
  qb::ImageView v(image.data(), image.size());
  qb::Pos item = qb::FirstItem(v);
  for (uint32_t k = 0; k < 3; ++k) {
    // The count byte is not part of the bytes compared, so the expected value is the same four for
    // each spelling.
    auto bytes = qb::CountedBytes(v, qb::ValueAt(v, item, k) + qb::kEntryCommandOff);
    EXPECT_EQ(Image(bytes.begin(), bytes.end()), (Image{0x1B, 0x40, 0x01, 0x5C})) << k;
  }
  // The default was given by name and is stored as the zero-based position of that value; current
  // was given as a number and stays independent of it.
  EXPECT_EQ(qb::DefaultIndexOf(v, item), 1);
  EXPECT_EQ(qb::CurrentIndexOf(v, item), 0);
}

TEST(BuildSource, PatternFileIsReadBesideTheSource) {
  qbtest::TempDir dir;
  qbtest::WriteAll(dir / "mark.prn", Image{0x1B, 0x7E, 0x00, 0xFF});
  std::string source =
      "printerName = \"T\"\nmodeName = \"Gap setting\"\n[[item]]\nlabel = \"a\"\n"
      "displayName = \"甲\"\nvalues = [ { displayName = \"v\" } ]\n"
      "[[trailer]]\npattern = \"甲\"\nfile = \"mark.prn\"\n";
  // The source goes in as text and gap.toml is never written; its path serves to locate mark.prn
  // and to name the source in errors.
  Image image = qbtest::Build(source, qb::ProgramKind::Bootdesk, dir / "gap.toml");
  qb::ImageView v(image.data(), image.size());
  qb::Pos rec = qb::FindPatternRecord(v, qb::FirstItem(v));
  ASSERT_NE(rec, qb::kNone);
  EXPECT_EQ(v.U32(rec + qb::kPatternDataLengthOff), 4u);
  // With a single trailer the pattern data ends the image. The 0x00 in the middle shows that the
  // file is copied by length, not as a C string.
  EXPECT_EQ(Image(image.end() - 4, image.end()), (Image{0x1B, 0x7E, 0x00, 0xFF}));

  // The file must also be gone before a folder can take its name further down.
  std::filesystem::remove(dir / "mark.prn");
  auto errors = Errors(source, dir / "gap.toml");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("gap.toml:9: trailer 1 file: cannot read"), std::string::npos)
      << errors[0];

  // A folder in place of the pattern file is refused the same way.
  std::filesystem::create_directory(dir / "mark.prn");
  // On Linux a folder can be opened for reading and fails only at the read itself, so this case
  // differs from the missing file.
  errors = Errors(source, dir / "gap.toml");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("gap.toml:9: trailer 1 file: cannot read"), std::string::npos)
      << errors[0];
}

}  // namespace
