// Profiles: show --profile then apply --from on a reset copy gives back the
// same current values on every sample (and on a model whose names repeat, so
// that items and values are given by position); malformed profiles are
// refused with their line.
#include "tools/qbmodel/profile.h"

#include "model/model_file.h"
#include "qbmodel_fixture.h"
#include "tools/qbmodel/settings_edit.h"

namespace {

using qbtest::Image;
using qbtest::Qbmodel;
using qbtest::RunResult;

// The model with every item along its chain set to its last value, walking
// the chain as each choice changes it; the items off the chain at defaults.
Image AllLastValues(Image image) {
  qb::ImageView v(image.data(), image.size());
  qb::ResetToDefaults(v);
  for (size_t i = 0;; ++i) {
    std::vector<qb::Pos> chain = qb::tool::ChainItems(v);
    if (i >= chain.size()) break;
    qb::SetCurrentIndex(v, chain[i], static_cast<uint16_t>(qb::ValueCountOf(v, chain[i]) - 1));
  }
  return image;
}

// Writes image as NAME, its profile, resets a copy and applies the profile
// to it; the copy's bytes afterwards.
Image RoundTrip(const qbtest::TempDir& dir, const std::string& name, const Image& image) {
  qbtest::WriteAll(dir / name, image);
  RunResult profile = Qbmodel(dir, "show " + (dir / name) + " --profile");
  EXPECT_EQ(profile.status, 0) << name << profile.err;
  qbtest::WriteText(dir / "p.toml", profile.out);
  std::string copy = dir / ("COPY" + std::filesystem::path(name).extension().string());
  qbtest::WriteAll(copy, image);
  EXPECT_EQ(Qbmodel(dir, "set " + copy + " --defaults").status, 0);
  RunResult apply = Qbmodel(
      dir, "apply " + copy + " --from " + (dir / "p.toml") + " --port file:" + (dir / "cap.prn"));
  EXPECT_EQ(apply.status, 0) << name << apply.out << apply.err << profile.out;
  return qbtest::ReadAll(copy);
}

TEST(Profile, RoundTripsEverySample) {
  for (const auto& sample : qbtest::SampleModels()) {
    qbtest::TempDir dir;
    Image wanted = AllLastValues(qbtest::ReadAll(sample));
    ASSERT_NE(wanted, qbtest::ReadAll(sample)) << sample;
    EXPECT_EQ(RoundTrip(dir, sample.filename().string(), wanted), wanted) << sample;
    // The profile of only the items off their defaults, applied with
    // --defaults to the sample as it is, gives the same values.
    RunResult changed =
        Qbmodel(dir, "show " + (dir / sample.filename().string()) + " --profile --changed");
    EXPECT_EQ(changed.status, 0);
    qbtest::WriteText(dir / "changed.toml", changed.out);
    std::string copy = dir / ("SAMPLE" + sample.extension().string());
    std::filesystem::copy_file(sample, copy);
    RunResult apply = Qbmodel(dir, "apply " + copy + " --defaults --from " +
                                       (dir / "changed.toml") + " --port file:" + (dir / "c.prn"));
    EXPECT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(qbtest::ReadAll(copy), wanted) << sample;
  }
}

TEST(Profile, RepeatedNamesAreGivenByPosition) {
  // Two items named "dup" and two values named "v" of one item: neither can
  // be picked out by name, so the profile gives their positions.
  Image image = qbtest::Build(
      "printerName = \"T\"\nmodeName = \"CODEX\"\n"
      "[[item]]\nlabel = \"a\"\ndisplayName = \"dup\"\n"
      "values = [ { displayName = \"v\" }, { displayName = \"v\" }, { displayName = \"w\" } ]\n"
      "[[item]]\nlabel = \"b\"\ndisplayName = \"dup\"\n"
      "values = [ { displayName = \"x\" }, { displayName = \"y\" } ]\n"
      "[[item]]\nlabel = \"c\"\ndisplayName = \"a=b\"\n"
      "values = [ { displayName = \"1\" }, { displayName = \"2\" } ]\n"
      "[[item]]\nlabel = \"d\"\ndisplayName = \"esc\\u001B\"\n"
      "values = [ { displayName = \"x\" }, { displayName = \"del\\u007F\" } ]\n");
  qb::ImageView v(image.data(), image.size());
  std::vector<qb::Pos> chain = qb::tool::ChainItems(v);
  qb::SetCurrentIndex(v, chain[0], 1);  // the second "v"
  qb::SetCurrentIndex(v, chain[1], 1);
  qb::SetCurrentIndex(v, chain[2], 1);
  qb::SetCurrentIndex(v, chain[3], 1);
  qbtest::TempDir dir;
  EXPECT_EQ(RoundTrip(dir, "T.STA", image), image);
  std::string profile = qbtest::Qbmodel(dir, "show " + (dir / "T.STA") + " --profile").out;
  EXPECT_NE(profile.find("\"1\" = \"2\"\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("\"2\" = \"y\"\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("\"a=b\" = \"2\"\n"), std::string::npos) << profile;
  // Control bytes are escaped in the TOML strings and the comments.
  EXPECT_NE(profile.find("\"esc\\u001B\" = \"del\\u007F\"\n"), std::string::npos) << profile;
  EXPECT_EQ(profile.find('\x1b'), std::string::npos);
}

TEST(Profile, MalformedProfilesAreRefusedWithTheirLine) {
  const std::string head = "printer = \"QB-2480K\"\nmode = \"CODEX\"\n";
  const std::pair<std::string, std::string> cases[] = {
      {head + "[settings]\n\"打印质量\" = \n", "p.toml:4:"},
      {head + "colour = \"red\"\n", "p.toml:3: unknown key 'colour'"},
      {head + "[settings]\n\"打印质量\" = true\n",
       "p.toml:4: '打印质量': a value must be a name (a string) or a position (1 or more)"},
      {head + "[settings]\n\"打印质量\" = 0\n", "p.toml:4: '打印质量': a value must be"},
      {head + "[settings]\n\"打印质量\" = { a = 1 }\n", "p.toml:4: '打印质量': a value must be"},
      {"mode = \"CODEX\"\n", "p.toml: the profile names no printer"},
      {"printer = 1\nmode = \"CODEX\"\n", "p.toml:1: printer must be a string"},
      {head + "settings = 3\n", "p.toml:3: settings must be a table"},
      {head + "[settings]\n\"a\xff\" = \"b\"\n", "p.toml:4:"},
      {head + "[settings]\n\"打印质量\" = \"x\"\n\"打印质量\" = \"y\"\n", "p.toml:5:"},
  };
  for (const auto& [text, error] : cases) {
    qb::tool::Profile p;
    std::string why;
    EXPECT_FALSE(qb::tool::ParseProfile(text, "p.toml", p, why)) << text;
    EXPECT_EQ(why.rfind(error, 0), 0u) << text << "\n" << why;
  }
}

TEST(Profile, SettingsAreAppliedInFileOrderAndAMismatchNamesItsLine) {
  Image image = qbtest::ReadAll(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA");
  qb::ImageView v(image.data(), image.size());
  qb::tool::Profile p;
  std::string why;
  // The second setting of 打印质量's line order wins; a later bad item names its line.
  ASSERT_TRUE(qb::tool::ParseProfile(
      "printer = \"QB-2480K\"\nmode = \"CODEX\"\n[settings]\n\"行间距\" = 2\n\"打印质量\" = "
      "\"草稿\"\n\"仿真模式\" = 3\n",
      "p.toml", p, why))
      << why;
  ASSERT_EQ(p.settings.size(), 3u);
  EXPECT_EQ(p.settings[0].item, "行间距");
  EXPECT_EQ(p.settings[1].item, "打印质量");
  EXPECT_EQ(p.settings[2].line, 6u);
  EXPECT_TRUE(qb::tool::ApplyProfile(v, p, "p.toml", why)) << why;
  p.settings.push_back({"无此项", "1", 7});
  EXPECT_FALSE(qb::tool::ApplyProfile(v, p, "p.toml", why));
  EXPECT_EQ(why, "p.toml:7: no item '无此项'");
  p.mode = "JL";
  EXPECT_FALSE(qb::tool::ApplyProfile(v, p, "p.toml", why));
  EXPECT_EQ(
      why,
      "p.toml: the profile is for printer 'QB-2480K' in mode 'JL', the model file for printer "
      "'QB-2480K' in mode 'CODEX'");
}

}  // namespace
