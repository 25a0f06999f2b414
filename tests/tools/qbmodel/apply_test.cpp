// qbmodel apply: a table of runs against capture files (changed, unchanged,
// --force, --check, --defaults, a failing port among good ones, assignments
// and profiles that do not match), each checked for what reached every port,
// what the model file holds afterwards, and the status.
#include <map>

#include "model/model_file.h"
#include "qbmodel_fixture.h"

namespace {

using qbtest::Image;
using qbtest::Qbmodel;
using qbtest::RunResult;

// What a capture file holds now ("" when it was never created).
std::string Captured(const qbtest::TempDir& dir, const std::string& name) {
  Image bytes = qbtest::ReadAll(dir / name);
  return std::string(bytes.begin(), bytes.end());
}

// The stream the model would send after set ARGS (on a copy).
std::string StreamAfter(const qbtest::TempDir& dir, const std::string& model,
                        const std::string& setArgs) {
  std::filesystem::copy_file(dir / model, dir / "COPY.STA",
                             std::filesystem::copy_options::overwrite_existing);
  if (!setArgs.empty()) {
    EXPECT_EQ(Qbmodel(dir, "set " + (dir / "COPY.STA") + " " + setArgs).status, 0);
  }
  return Qbmodel(dir, "stream " + (dir / "COPY.STA")).out;
}

struct ApplyCase {
  const char* what;
  std::string args;      // after "apply M.STA"; GOOD1, GOOD2, BAD stand for ports
  std::string streamOf;  // set arguments giving the values that must reach the good ports
  int status;
  bool sent;         // the good ports received the stream
  bool saved;        // the model file now holds the values of streamOf
  const char* says;  // a part of the output
};

TEST(Apply, SendsAndSavesOnlyWhatItMust) {
  const ApplyCase cases[] = {
      {"a change", "打印质量=草稿 GOOD1 GOOD2", "打印质量=草稿", 0, true, true,
       "打印质量: 信函质量 -> 草稿\nGOOD1: sent"},
      {"values already stored", "打印质量=信函质量 GOOD1 GOOD2", "", 0, false, false,
       "M.STA: unchanged\n"},
      {"--force with values already stored", "打印质量=信函质量 --force GOOD1 GOOD2", "", 0, true,
       false, "(unchanged)"},
      {"--check", "打印质量=草稿 --check GOOD1 GOOD2", "打印质量=草稿", 0, false, false,
       "would apply (1 item changes)"},
      {"--defaults after a change", "--defaults GOOD1", "--defaults", 0, true, true,
       "applied to 1 port and saved"},
      {"a failing port among good ones", "打印质量=草稿 GOOD1 BAD GOOD2", "打印质量=草稿", 1, true,
       false, "1 of 3 ports did not receive the stream"},
      {"an item that does not exist", "打印质量=草稿 无此项=1 GOOD1", "", 1, false, false,
       "no item '无此项'"},
      {"a value that does not exist", "打印质量=很好 GOOD1", "", 1, false, false,
       "has no value '很好'"},
  };
  for (const ApplyCase& c : cases) {
    qbtest::TempDir dir;
    std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA", dir / "M.STA");
    // "--defaults after a change": the model starts off its defaults.
    if (std::string(c.what).find("--defaults") != std::string::npos) {
      ASSERT_EQ(Qbmodel(dir, "set " + (dir / "M.STA") + " 行间距=2").status, 0);
    }
    Image before = qbtest::ReadAll(dir / "M.STA");
    std::string expected = StreamAfter(dir, "M.STA", c.streamOf);
    std::string args = c.args;
    std::map<std::string, std::string> ports = {{"GOOD1", "file:" + (dir / "g1.prn")},
                                                {"GOOD2", "file:" + (dir / "g2.prn")},
                                                {"BAD", "file:" + (dir / "none/bad.prn")}};
    for (const auto& [name, target] : ports)
      for (size_t at; (at = args.find(name)) != std::string::npos;)
        args.replace(at, name.size(), "--port " + target);
    RunResult r = Qbmodel(dir, "apply " + (dir / "M.STA") + " " + args);
    std::string said = r.out + r.err;
    for (const auto& [name, target] : ports)
      for (size_t at; (at = said.find(target)) != std::string::npos;)
        said.replace(at, target.size(), name);
    for (size_t at; (at = said.find(dir / "M.STA")) != std::string::npos;)
      said.replace(at, (dir / "M.STA").size(), "M.STA");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << "\n" << said;
    EXPECT_EQ(Captured(dir, "g1.prn"), c.sent ? expected : "") << c.what;
    if (c.args.find("GOOD2") != std::string::npos) {
      EXPECT_EQ(Captured(dir, "g2.prn"), c.sent ? expected : "") << c.what;
    }
    Image after = qbtest::ReadAll(dir / "M.STA");
    if (c.saved)
      EXPECT_EQ(after, qbtest::ReadAll(dir / "COPY.STA")) << c.what;
    else
      EXPECT_EQ(after, before) << c.what << ": the model file changed";
  }
}

TEST(Apply, AProfileIsAppliedFirstAndOneForAnotherPrinterIsRefused) {
  qbtest::TempDir dir;
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA", dir / "M.STA");
  qbtest::WriteText(
      dir / "p.toml",
      "printer = \"QB-2480K\"\nmode = \"CODEX\"\n[settings]\n\"打印质量\" = \"草稿\"\n"
      "\"行间距\" = 2\n");
  // The assignment after --from wins over the profile's value.
  std::string expected = StreamAfter(dir, "M.STA", "打印质量=草稿 行间距=3");
  RunResult r = Qbmodel(dir, "apply " + (dir / "M.STA") + " --from " + (dir / "p.toml") +
                                 " 行间距=3 --port file:" + (dir / "g.prn"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Captured(dir, "g.prn"), expected);
  EXPECT_EQ(qbtest::ReadAll(dir / "M.STA"), qbtest::ReadAll(dir / "COPY.STA"));

  Image before = qbtest::ReadAll(dir / "M.STA");
  qbtest::WriteText(dir / "q.toml", "printer = \"QB-6100\"\nmode = \"CODEX\"\n[settings]\n");
  r = Qbmodel(dir, "apply " + (dir / "M.STA") + " --from " + (dir / "q.toml") +
                       " --port file:" + (dir / "h.prn"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the profile is for printer 'QB-6100' in mode 'CODEX', the model file for "
                       "printer 'QB-2480K' in mode 'CODEX'"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Captured(dir, "h.prn"), "");
  EXPECT_EQ(qbtest::ReadAll(dir / "M.STA"), before);
}

TEST(Apply, ASaveThatFailsAfterTheSendKeepsTheOldFile) {
  // No file may grow past 0 bytes (the temporary file of the save among
  // them); the output goes through a pipe, and the port is /dev/null.
  qbtest::TempDir dir;
  std::string m = dir / "M.STA";
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA", m);
  Image before = qbtest::ReadAll(m);
  std::string cmd =
      "sh -c " +
      qbtest::ShellQuoted("ulimit -f 0; trap '' XFSZ; " + std::string(QBMODEL_BIN) + " apply " + m +
                          " 打印质量=草稿 --port /dev/null 2>&1; echo status=$?") +
      " | cat >" + (dir / "out");
  std::system(cmd.c_str());
  Image out = qbtest::ReadAll(dir / "out");
  std::string said(out.begin(), out.end());
  EXPECT_NE(said.find("/dev/null: sent "), std::string::npos) << said;
  EXPECT_NE(said.find("failed: sent, but the model file could not be saved: "), std::string::npos)
      << said;
  EXPECT_NE(said.find("status=1"), std::string::npos) << said;
  EXPECT_EQ(qbtest::ReadAll(m), before);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".qb-save-", 0), std::string::npos) << e.path();
}

TEST(Apply, AFileOrPortTableThatCannotBeUsedIsNamedWithItsProblem) {
  qbtest::TempDir dir;
  // A current value past the item's values: the first problem with its offset.
  Image image = qbtest::ReadAll(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA");
  image[qb::kFirstItemOff + qb::kCurrentIndexOff] = 0x7F;
  qbtest::WriteAll(dir / "BAD.STA", image);
  RunResult r = Qbmodel(dir, "apply " + (dir / "BAD.STA") + " 1=1 --port file:" + (dir / "x.prn"));
  EXPECT_EQ(r.status, 1);
  char offset[64];
  std::snprintf(offset, sizeof offset, ": not a valid model file (offset 0x%X: ",
                qb::kFirstItemOff + qb::kCurrentIndexOff);
  EXPECT_NE(r.err.find((dir / "BAD.STA") + offset), std::string::npos) << r.err;
  EXPECT_EQ(Captured(dir, "x.prn"), "");
  // qbmodel ports: a malformed table fails with its line.
  std::filesystem::create_directories(dir / "config/quillarbridge");
  qbtest::WriteText(dir / "config/quillarbridge/ports", "LPT1 = file:/tmp/x\nLPT9 nonsense\n");
  RunResult ports = Qbmodel(dir, "ports", "XDG_CONFIG_HOME=" + (dir / "config") + " ");
  EXPECT_EQ(ports.status, 1);
  EXPECT_NE(ports.err.find("qbmodel: " + (dir / "config/quillarbridge/ports") + ":2"),
            std::string::npos)
      << ports.err;
  EXPECT_EQ(ports.out, "");
}

TEST(Apply, WrongUsageIsStatusTwo) {
  qbtest::TempDir dir;
  std::string m = std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA";
  for (const std::string& args : std::vector<std::string>{
           "apply " + m + " 打印质量=草稿", "apply --port file:x",
           "apply " + m + " --port x --jobs 0", "apply " + m + " --port x --all",
           "set " + m + " --check 打印质量=草稿", "show " + m + " --profile --json", "diff " + m,
           "ports " + m, std::string("ports --program bootdesk")})
    EXPECT_EQ(Qbmodel(dir, args).status, 2) << args;
}

}  // namespace
