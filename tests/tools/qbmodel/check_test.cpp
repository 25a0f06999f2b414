// qbmodel check: warnings about what will surprise on screen (they never fail
// the check), problems of one kind capped, the summary line, a source or text
// file named as such; and build --check, which writes nothing.
#include "model/model_file.h"
#include "qbmodel_fixture.h"

namespace {

using qbtest::Image;
using qbtest::Qbmodel;
using qbtest::RunResult;

// A one-item model of the printer, with the item lines given.
Image Model(const std::string& printer, const std::string& mode = "CODEX",
            const std::string& itemLines = "") {
  return qbtest::Build("printerName = \"" + printer + "\"\nmodeName = \"" + mode +
                       "\"\n[[item]]\nlabel = \"a\"\n" + itemLines +
                       "values = [ { displayName = \"v\" } ]\n");
}

struct WarningCase {
  const char* what;
  std::string name;
  Image image;
  const char* warning;  // a part of the one warning expected
};

TEST(Check, WarnsAboutWhatTheScreensShowOddlyButPasses) {
  const WarningCase cases[] = {
      {"long file name", "LONGNAME123.STA", Model("T"),
       "warning: the name 'LONGNAME123.STA' is not a DOS 8.3 name, so the programs never list it"},
      {"mode name of 12 bytes", "M.STA", Model("T", "ABCDEFGHIJKL"),
       "warning: offset 0x10: modeName: 12 bytes; beyond 11 it runs into the header's next label"},
      {"control byte in a value name", "C.STA",
       qbtest::Build("printerName = \"T\"\nmodeName = \"CODEX\"\n[[item]]\nlabel = \"a\"\n"
                     "values = [ { displayName = \"v\\u001B[2J\" } ]\n"),
       "warning: offset 0x221: item 1 value 1 displayName: control byte 0x1B"},
  };
  for (const WarningCase& c : cases) {
    qbtest::TempDir dir;
    qbtest::WriteAll(dir / c.name, c.image);
    RunResult r = Qbmodel(dir, "check " + (dir / c.name));
    EXPECT_EQ(r.status, 0) << c.what << r.out;
    EXPECT_NE(r.out.find((dir / c.name) + ": " + c.warning), std::string::npos) << c.what << "\n"
                                                                                << r.out;
    EXPECT_NE(r.out.find("1 file checked: 1 ok, 0 breaking rules (0 problems), 0 unreadable; "
                         "1 warning\n"),
              std::string::npos)
        << c.what << "\n"
        << r.out;
  }
  // A Chinese character across the help line's wrap is shown whole on the
  // second row, so it is no surprise.
  qbtest::TempDir dir;
  qbtest::WriteAll(dir / "H.STA",
                   Model("T", "CODEX", "helpText = \"" + std::string(79, 'x') + "中文\"\n"));
  EXPECT_EQ(Qbmodel(dir, "check " + (dir / "H.STA")).out.find(": warning:"), std::string::npos);
}

TEST(Check, WarnsWhenTheFolderHoldsMorePrintersThanTheListShows) {
  qbtest::TempDir dir;
  // Eleven printers, in the byte order of their file names; the eleventh is not listed.
  for (int i = 0; i < 11; ++i)
    qbtest::WriteAll(dir / ("P" + std::to_string(10 + i) + ".STA"),
                     Model("Printer " + std::to_string(i)));
  qbtest::WriteAll(dir / "SAME.STA", Model("Printer 0"));  // a second mode of a listed printer
  RunResult r = Qbmodel(dir, "check " + (dir / "P20.STA") + " " + (dir / "SAME.STA"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find((dir / "P20.STA") +
                       ": warning: its folder holds 11 printers and only the first ten are "
                       "listed; this file's printer 'Printer 10' is not among them"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("'Printer 0' is among them"), std::string::npos) << r.out;
  // LIVEDSK lists its own files only.
  qbtest::WriteAll(dir / "L.STE", Model("Printer 0"));
  EXPECT_EQ(Qbmodel(dir, "check " + (dir / "L.STE")).out.find(": warning:"), std::string::npos);
}

TEST(Check, RepeatedProblemsOfAKindAreCountedAfterFive) {
  std::string source = "printerName = \"T\"\nmodeName = \"CODEX\"\n";
  for (int i = 0; i < 8; ++i)
    source +=
        "[[item]]\nlabel = \"i" + std::to_string(i) + "\"\nvalues = [ { displayName = \"v\" } ]\n";
  Image image = qbtest::Build(source);
  // Every item's group out of range: eight problems of one kind.
  qb::ImageView v(image.data(), image.size());
  qb::Pos item = qb::FirstItem(v);
  for (int i = 0; i < 8; ++i, item = qb::NextStoredItem(v, item))
    image[item + qb::kItemGroupOff] = static_cast<uint8_t>(20 + i);
  qbtest::TempDir dir;
  qbtest::WriteAll(dir / "G.STA", image);
  qbtest::WriteText(dir / "NOTHING.STA", "");
  RunResult r = Qbmodel(
      dir, "check " + (dir / "G.STA") + " " + (dir / "NOTHING.STA") + " " + (dir / "missing.STA"));
  EXPECT_EQ(r.status, 1);
  size_t shown = 0;
  for (size_t at = 0; (at = r.out.find("group: not below 10", at)) != std::string::npos; ++at)
    ++shown;
  EXPECT_EQ(shown, 6u) << r.out;  // five listed, and the kind named once in the count
  EXPECT_NE(r.out.find((dir / "G.STA") + ": ... and 3 more like \"group: not below 10\"\n"),
            std::string::npos)
      << r.out;
  std::string summary = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  EXPECT_EQ(summary.rfind("3 files checked: 0 ok, 2 breaking rules (", 0), 0u) << summary;
  EXPECT_NE(summary.find("problems), 1 unreadable; 0 warnings\n"), std::string::npos) << summary;
}

// A source given to check is named as one, with the commands that build or
// check it, instead of being read as a broken model file; other text is
// named as text. Both fail the check, and a model file beside them still passes.
// The commands that read a model file say the same of a source given in its
// place, instead of a broken field at offset 0.
TEST(Check, CommandsReadingAModelNameASourceGivenInstead) {
  qbtest::TempDir dir;
  qbtest::WriteText(dir / "s.toml",
                    "printerName = \"T\"\nmodeName = \"CODEX\"\n[[item]]\nlabel = \"a\"\n"
                    "values = [ { displayName = \"x\" } ]\n");
  const std::string told = "qbmodel: " + (dir / "s.toml") +
                           ": a model source, not a model file: build it with 'qbmodel build " +
                           (dir / "s.toml") + " OUTPUT', or check it without writing with " +
                           "'qbmodel build --check " + (dir / "s.toml") + "'\n";
  for (const char* command : {"show", "stream", "set"}) {
    std::string args = std::string(command) + " " + (dir / "s.toml");
    if (std::string(command) == "set") args += " a=x";
    RunResult r = Qbmodel(dir, args);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err, told) << command;
  }
}

TEST(Check, NamesASourceOrTextInPlaceOfAModelFile) {
  qbtest::TempDir dir;
  const std::string source =
      "# a source\nprinterName = \"T\"\nmodeName = \"CODEX\"\n[[item]]\nlabel = \"a\"\n"
      "values = [ { displayName = \"值\" } ]\n";
  qbtest::WriteAll(dir / "M.STA", Model("T"));
  struct Case {
    const char* file;
    std::string text;
    bool source;
  } cases[] = {
      {"t.toml", source, true},
      {"raw.toml", "raw_hex = \"00 01\"\n", true},       // a whole file given as hex
      {"broken.toml", source + "[[item]\n", false},      // TOML that does not parse
      {"other.toml", "[server]\nport = 9100\n", false},  // TOML, but no key of a source
      {"notes.txt", "printer notes\n", false},
  };
  for (const Case& c : cases) {
    qbtest::WriteText(dir / c.file, c.text);
    std::string line = c.source ? ": a model source, not a model file: build it with 'qbmodel "
                                  "build " +
                                      (dir / c.file) +
                                      " OUTPUT', or check it without writing with 'qbmodel "
                                      "build --check " +
                                      (dir / c.file) + "'\n"
                                : ": a text file, not a model file (model files are binary: a "
                                  "model source is built into one with 'qbmodel build SOURCE "
                                  "OUTPUT')\n";
    RunResult r = Qbmodel(dir, "check " + (dir / c.file) + " " + (dir / "M.STA"));
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, (dir / c.file) + line + (dir / "M.STA") +
                         ": ok\n2 files checked: 1 ok, 0 breaking rules (0 problems), "
                         "0 unreadable, 1 text file; 0 warnings\n")
        << c.file;
  }
  // A model file alone keeps the summary without the text count.
  EXPECT_EQ(Qbmodel(dir, "check " + (dir / "M.STA")).out,
            (dir / "M.STA") +
                ": ok\n1 file checked: 1 ok, 0 breaking rules (0 problems), 0 unreadable; "
                "0 warnings\n");
}

// build --check builds and checks a source and writes nothing: status 0 with
// the size built, 1 with the source's errors or the rules the result breaks.
TEST(Check, BuildCheckWritesNothing) {
  qbtest::TempDir dir;
  const std::string head = "printerName = \"T\"\nmodeName = \"CODEX\"\n";
  const std::string item = "[[item]]\nlabel = \"a\"\nvalues = [ { displayName = \"v\" } ]\n";
  qbtest::WriteText(dir / "good.toml", head + item);
  qbtest::WriteText(dir / "typo.toml", head + "modeNam = \"X\"\n" + item);
  // A group of 12 compiles (a u8) but breaks a rule of the format.
  qbtest::WriteText(dir / "rule.toml", head +
                                           "[[item]]\nlabel = \"a\"\n"
                                           "values = [ { displayName = \"v\" } ]\n"
                                           "group = 12\n");
  Image built = Model("T");
  RunResult r = Qbmodel(dir, "build --check " + (dir / "good.toml"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (dir / "good.toml") + ": ok (builds a bootdesk model file of " +
                       std::to_string(built.size()) + " bytes; nothing written)\n");
  r = Qbmodel(dir, "build --check " + (dir / "good.toml") + " --program livedsk");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("builds a livedsk model file"), std::string::npos) << r.out;
  r = Qbmodel(dir, "build --check " + (dir / "typo.toml"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("modeNam"), std::string::npos) << r.err;
  r = Qbmodel(dir, "build --check " + (dir / "rule.toml"));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.err.find((dir / "rule.toml") + ": the built file at offset 0x"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("group: not below 10"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((dir / "rule.toml") + ": builds a file that breaks the rules above\n"),
            std::string::npos)
      << r.err;
  // Wrong usage: an output besides the source, --force with it, --check elsewhere.
  for (const std::string& args :
       {"build --check " + (dir / "good.toml") + " " + (dir / "OUT.STA"),
        "build --check --force " + (dir / "good.toml"), "check --check " + (dir / "OUT.STA")})
    EXPECT_EQ(Qbmodel(dir, args).status, 2) << args;
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"good.toml", "rule.toml", "stderr", "stdout", "typo.toml"}));
}

}  // namespace
