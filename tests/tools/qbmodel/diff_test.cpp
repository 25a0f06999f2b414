// qbmodel diff and show --changed on the samples: a reset copy has nothing
// off its defaults and nothing to diff; one value changed gives exactly one
// line of each; diff against a profile says what applying it would change;
// files of another printer and other trouble give status 2.
#include <algorithm>

#include "qbmodel_fixture.h"

namespace {

using qbtest::Qbmodel;
using qbtest::RunResult;

// The first line of text.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

TEST(Diff, OneChangedValueIsOneLineOfDiffAndOfChanged) {
  for (const auto& sample : qbtest::SampleModels()) {
    qbtest::TempDir dir;
    std::string ext = sample.extension().string();
    std::string a = dir / ("A" + ext), b = dir / ("B" + ext);
    std::filesystem::copy_file(sample, a);
    ASSERT_EQ(Qbmodel(dir, "set " + a + " --defaults").status, 0);
    std::filesystem::copy_file(a, b);
    RunResult same = Qbmodel(dir, "diff " + a + " " + b);
    EXPECT_EQ(same.status, 0) << sample << same.err;
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(Qbmodel(dir, "show " + a + " --changed").out, "") << sample;
    // The first item to its second value, or its first when the default is the second.
    std::string first = FirstLine(Qbmodel(dir, "show " + b).out);
    RunResult set = Qbmodel(dir, "set " + b + " 1=2");
    ASSERT_EQ(set.status, 0) << sample << set.err;
    std::string changedFirst = FirstLine(Qbmodel(dir, "show " + b).out);
    if (changedFirst == first) {
      ASSERT_EQ(Qbmodel(dir, "set " + b + " 1=1").status, 0);
      changedFirst = FirstLine(Qbmodel(dir, "show " + b).out);
    }
    EXPECT_EQ(Qbmodel(dir, "show " + b + " --changed").out, changedFirst) << sample;
    RunResult differ = Qbmodel(dir, "diff " + a + " " + b);
    EXPECT_EQ(differ.status, 1) << sample << differ.err;
    std::string item = first.substr(0, first.find(':'));
    EXPECT_EQ(differ.out.rfind(item + ": ", 0), 0u) << sample << differ.out;
    EXPECT_EQ(std::count(differ.out.begin(), differ.out.end(), '\n'), 1) << sample << differ.out;
    // The other way round, the arrow points the other way.
    RunResult back = Qbmodel(dir, "diff " + b + " " + a);
    size_t arrow = differ.out.find(" -> ");
    std::string from = differ.out.substr(item.size() + 2, arrow - item.size() - 2);
    std::string to = differ.out.substr(arrow + 4);
    EXPECT_EQ(back.out, item + ": " + to.substr(0, to.size() - 1) + " -> " + from + "\n");
  }
}

TEST(Diff, AgainstAProfileListsWhatApplyingItWouldChange) {
  qbtest::TempDir dir;
  std::string m = dir / "M.STA";
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA", m);
  // 节能方式=开 brings 节能等待 onto the chain.
  qbtest::WriteText(
      dir / "p.toml",
      "printer = \"QB-2480K\"\nmode = \"CODEX\"\n[settings]\n\"打印质量\" = \"草稿\"\n"
      "\"节能方式\" = \"开\"\n");
  RunResult r = Qbmodel(dir, "diff " + m + " " + (dir / "p.toml"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(
      r.out,
      "打印质量: 信函质量 -> 草稿\n节能方式: 关 -> 开\n节能等待: (off the chain) -> \"15 分钟\"\n");
  RunResult reversed = Qbmodel(dir, "diff " + (dir / "p.toml") + " " + m);
  EXPECT_EQ(reversed.status, 1);
  EXPECT_NE(reversed.out.find("节能等待: \"15 分钟\" -> (off the chain)\n"), std::string::npos)
      << reversed.out;
  // A profile of the file itself changes nothing.
  qbtest::WriteText(dir / "same.toml", Qbmodel(dir, "show " + m + " --profile").out);
  RunResult same = Qbmodel(dir, "diff " + m + " " + (dir / "same.toml"));
  EXPECT_EQ(same.status, 0) << same.out << same.err;
}

TEST(Diff, ItemsOfOneNameAreMatchedInTheirOrder) {
  // Two items named "dup" at different values: each is compared with its own
  // counterpart, so a copy is the same and a change to the second is one line.
  qbtest::Image image = qbtest::Build(
      "printerName = \"T\"\nmodeName = \"CODEX\"\n"
      "[[item]]\nlabel = \"a\"\ndisplayName = \"dup\"\ncurrent = 1\n"
      "values = [ { displayName = \"v\" }, { displayName = \"w\" } ]\n"
      "[[item]]\nlabel = \"b\"\ndisplayName = \"dup\"\n"
      "values = [ { displayName = \"x\" }, { displayName = \"y\" } ]\n");
  qbtest::TempDir dir;
  qbtest::WriteAll(dir / "A.STA", image);
  qbtest::WriteAll(dir / "B.STA", image);
  RunResult same = Qbmodel(dir, "diff " + (dir / "A.STA") + " " + (dir / "B.STA"));
  EXPECT_EQ(same.status, 0) << same.out;
  ASSERT_EQ(Qbmodel(dir, "set " + (dir / "B.STA") + " 2=y").status, 0);
  RunResult one = Qbmodel(dir, "diff " + (dir / "A.STA") + " " + (dir / "B.STA"));
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.out, "dup: x -> y\n");
}

TEST(Diff, TroubleIsStatusTwo) {
  qbtest::TempDir dir;
  std::string c = std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA";
  std::string q = std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA";
  qbtest::WriteText(dir / "p.toml", "printer = \"QB-2480K\"\nmode = \"CODEX\"\n");
  qbtest::WriteText(dir / "bad.toml", "printer = \n");
  const std::pair<std::string, std::string> cases[] = {
      {c + " " + q, "is for printer 'QB-2480K' in mode 'CODEX', " + q + " for printer"},
      {c + " " + (dir / "missing.STA"), "missing.STA: cannot read"},
      {(dir / "p.toml") + " " + (dir / "p.toml"), "not two profiles"},
      {c + " " + (dir / "bad.toml"), "bad.toml:1:"},
  };
  for (const auto& [args, error] : cases) {
    RunResult r = Qbmodel(dir, "diff " + args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(error), std::string::npos) << args << "\n" << r.err;
  }
}

}  // namespace
