// qbmodel check: warnings about what will surprise on screen (they never fail
// the check), problems of one kind capped, and the summary line.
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
      {"Chinese character across the help line's wrap", "H.STA",
       Model("T", "CODEX", "helpText = \"" + std::string(79, 'x') + "中文\"\n"),
       "warning: offset 0x1C7: item 1 helpText: the Chinese character at bytes 80-81 is "
       "split"},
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
  // A help text whose Chinese characters pair up clear of byte 80 gives no warning.
  qbtest::TempDir dir;
  qbtest::WriteAll(dir / "OK.STA",
                   Model("T", "CODEX", "helpText = \"" + std::string(78, 'x') + "中文\"\n"));
  EXPECT_EQ(Qbmodel(dir, "check " + (dir / "OK.STA")).out.find(": warning:"), std::string::npos);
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

}  // namespace
