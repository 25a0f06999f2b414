// The qbmodel commands as a user runs them: exit statuses, check reports with
// offsets, build messages, and the bytes of stream for both command forms.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "model/model_file.h"
#include "qbmodel_fixture.h"

namespace {

using qbtest::Image;
using qbtest::Qbmodel;
using qbtest::RunResult;

TEST(Cli, CheckAcceptsEverySample) {
  qbtest::TempDir dir;
  std::string files;
  for (const auto& p : qbtest::SampleModels()) files += " " + p.string();
  RunResult r = Qbmodel(dir, "check" + files);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("offset"), std::string::npos) << r.out;
}

TEST(Cli, CheckRejectsHostileFilesWithTheOffsetOfEachBrokenRule) {
  qbtest::TempDir dir;
  Image good = qbtest::Build(R"(
printerName = "T"
modeName = "CODEX"
[[item]]
label = "a"
values = [ { displayName = "x" }, { displayName = "y" } ]
[[item]]
label = "b"
values = [ { displayName = "z" } ]
)");
  qb::ImageView v(good.data(), good.size());
  const qb::Pos a = qb::FirstItem(v), b = qb::NextStoredItem(v, a);
  // a's second value links into the middle of item b; b's currentIndex is 5.
  Image bad = good;
  uint32_t linkField = qb::ValueAt(v, a, 1) + qb::kNextLinkOff;
  bad[linkField] = static_cast<uint8_t>((b + 4) & 0xFF);
  bad[linkField + 1] = static_cast<uint8_t>((b + 4) >> 8);
  bad[b + qb::kCurrentIndexOff] = 5;
  qbtest::WriteAll(dir / "BAD.STA", bad);
  qbtest::WriteAll(dir / "GOOD.STA", good);
  qbtest::WriteAll(dir / "SHORT.STE", Image(good.begin(), good.begin() + 200));

  RunResult r = Qbmodel(
      dir, "check " + (dir / "GOOD.STA") + " " + (dir / "BAD.STA") + " " + (dir / "SHORT.STE"));
  EXPECT_EQ(r.status, 1);
  auto has = [&](const std::string& file, uint32_t offset) {
    char buf[32];
    std::snprintf(buf, sizeof buf, ": offset 0x%X: ", offset);
    return r.out.find((dir / file) + buf) != std::string::npos;
  };
  EXPECT_NE(r.out.find((dir / "GOOD.STA") + ": ok"), std::string::npos) << r.out;
  EXPECT_TRUE(has("BAD.STA", linkField)) << r.out;
  EXPECT_TRUE(has("BAD.STA", b + qb::kCurrentIndexOff)) << r.out;
  EXPECT_NE(r.out.find((dir / "SHORT.STE") + ": offset 0x"), std::string::npos) << r.out;

  RunResult stream = Qbmodel(dir, "stream " + (dir / "BAD.STA"));
  EXPECT_EQ(stream.status, 1);
  EXPECT_TRUE(stream.out.empty());
  EXPECT_NE(stream.err.find("not a valid model file"), std::string::npos) << stream.err;
}

TEST(Cli, BuildFailureNamesFileLineFieldAndKeepsTheOldOutput) {
  qbtest::TempDir dir;
  qbtest::WriteText(dir / "qx.toml",
                    "printerName = \"T\"\nmodeName = \"QML\"\n[[item]]\nlabel = \"paper\"\n"
                    "displayName = \"纸张尺寸和进纸方式\"\nvalues = []\n");
  qbtest::WriteAll(dir / "OLD.STA", Image{1, 2, 3});
  RunResult r = Qbmodel(dir, "build " + (dir / "qx.toml") + " " + (dir / "OLD.STA"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, (dir / "qx.toml") +
                       ":5: item 'paper' displayName: text is 18 bytes in GB2312, the field "
                       "holds 15\n");
  EXPECT_EQ(qbtest::ReadAll(dir / "OLD.STA"), (Image{1, 2, 3}));
}

// A folder given where a file belongs is reported, not a crash.
TEST(Cli, FolderInPlaceOfAFileIsAnError) {
  qbtest::TempDir dir;
  std::filesystem::create_directory(dir / "D.STA");
  for (const std::string& args :
       {"check " + (dir / "D.STA"), "dump " + (dir / "D.STA"), "stream " + (dir / "D.STA"),
        "build " + (dir / "D.STA") + " " + (dir / "OUT.STA")}) {
    RunResult r = Qbmodel(dir, args);
    EXPECT_EQ(r.status, 1) << args << r.err;
    EXPECT_EQ(r.err, "qbmodel: " + (dir / "D.STA") + ": cannot read: Is a directory\n") << args;
  }
}

// A rebuilt file keeps the permissions the old one had; the temporary file is gone.
TEST(Cli, BuildKeepsTheOutputsPermissions) {
  qbtest::TempDir dir;
  qbtest::WriteText(dir / "p.toml",
                    "printerName = \"T\"\nmodeName = \"CODEX\"\n[[item]]\n"
                    "label = \"a\"\nvalues = [ { displayName = \"v\" } ]\n");
  qbtest::WriteAll(dir / "P.STA", Image{1, 2, 3});
  ASSERT_EQ(chmod((dir / "P.STA").c_str(), 0640), 0);
  RunResult r = Qbmodel(dir, "build " + (dir / "p.toml") + " " + (dir / "P.STA"));
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(stat((dir / "P.STA").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(qbtest::ReadAll(dir / "P.STA").size(), 0x144u + 0xDA + 36);
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    entries += !e.is_directory();
  EXPECT_EQ(entries, 4u);  // p.toml, P.STA and the captured stdout and stderr
}

TEST(Cli, BuildRefusesAFileThatBreaksARuleUnlessForced) {
  qbtest::TempDir dir;
  qbtest::WriteText(dir / "w.toml",
                    "printerName = \"T\"\nmodeName = \"CODEX\"\n[[item]]\nlabel = \"a\"\n"
                    "group = 12\nvalues = [ { displayName = \"v\" } ]\n[[item]]\nlabel = \"b\"\n"
                    "group = 13\nvalues = [ { displayName = \"w\" } ]\n");
  RunResult r = Qbmodel(dir, "build " + (dir / "w.toml") + " " + (dir / "W.STA"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("qbmodel: " + (dir / "W.STA") + ": offset 0x156: group"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("qbmodel: " + (dir / "W.STA") + ": offset 0x254: group"), std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "W.STA"));

  r = Qbmodel(dir, "build --force " + (dir / "w.toml") + " " + (dir / "W.STA"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("warning: " + (dir / "W.STA") + ": offset 0x156: group"), std::string::npos)
      << r.err;
  EXPECT_EQ(qbtest::ReadAll(dir / "W.STA").size(), 0x144u + 2 * (0xDA + 36));
}

TEST(Cli, UsageErrorsExitWithTwo) {
  qbtest::TempDir dir;
  for (const char* args :
       {"", "frobnicate x", "build only-one.toml", "check", "dump a b", "stream x --program dos",
        "check x --verbose", "dump x --hex", "show x --force", "send x", "send x --port", "set x",
        "stream x --hex -o y", "build a b --all"}) {
    RunResult r = Qbmodel(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("usage: qbmodel"), std::string::npos) << args;
  }
  EXPECT_EQ(Qbmodel(dir, "check " + (dir / "missing.STA")).status, 1);
}

// Builds a source in dir and returns what `qbmodel stream` writes for it.
std::string StreamOf(const qbtest::TempDir& dir, const std::string& source, const std::string& name,
                     const std::string& options = "") {
  qbtest::WriteText(dir / "s.toml", source);
  RunResult b = Qbmodel(dir, "build " + (dir / "s.toml") + " " + (dir / name));
  EXPECT_EQ(b.status, 0) << b.err;
  RunResult r = Qbmodel(dir, "stream " + (dir / name) + " " + options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Cli, StreamOfEscapeCodeFixtureFollowsTheChain) {
  qbtest::TempDir dir;
  // Item a's current value links past b to c, so b is not sent.
  const char source[] = R"(
printerName = "T"
modeName = "CODEX"
prologue = '\e@'
epilogue_hex = "0C"
[[item]]
label = "a"
current = 1
values = [ { command = '\eA' }, { command = '\eB\x00', link = "c" } ]
[[item]]
label = "b"
values = [ { command = 'NOT SENT' } ]
[[item]]
label = "c"
listKind = true
values = [ { command = '\e~0123456789ABCDEF' } ]
)";
  std::string expected = std::string("\x1B@", 2) +
                         std::string(
                             "\x1B"
                             "B\0",
                             3) +
                         "\x1B~0123456789ABCDEF" + "\x0C";
  EXPECT_EQ(StreamOf(dir, source, "E.STA"), expected);
  EXPECT_EQ(StreamOf(dir, source, "E.STA", "--hex"),
            "1B 40 1B 42 00 1B 7E 30 31 32 33 34 35 36 37 38\n39 41 42 43 44 45 46 0C\n");
}

TEST(Cli, StreamOfJobLanguageFixtureWritesOneLinePerGroupStart) {
  qbtest::TempDir dir;
  const char source[] = R"(
printerName = "T"
modeName = "Gap setting"
prologue = 'P\n'
epilogue = 'E'
groupNames = ["G0", "G1"]
[[item]]
label = "one"
keyword = "K1"
values = [ { command = "V1" } ]
[[item]]
label = "two"
keyword = "K2"
group = 1
values = [ { command = "V2" } ]
)";
  // In a LIVEDSK file "Gap setting" is a job-language mode.
  EXPECT_EQ(StreamOf(dir, source, "J.STE"), "\x1B\x01P\n@QMX G0 K1 = V1 K2 = V2 \nE");
}

// The worked example of the model format page: a change of group carries on
// the line, and the item that would take a line past 255 bytes starts the next.
TEST(Cli, StreamOfJobLanguageBreaksTheLineBeforeTheItemThatDoesNotFit) {
  qbtest::TempDir dir;
  std::string header;
  for (int i = 0; i < 22; ++i) header += "ABCDEFGHIJ";
  const std::string source = R"(
printerName = "QB-DEMO"
modeName = "QML"
prologue = '@QMX BEGIN\n'
epilogue = '@QMX END\n'
groupNames = ["SYS", "PAPER"]
[[item]]
label = "emulation"
keyword = "EMU"
values = [ { displayName = "标准", command = 'QBSTD' } ]
[[item]]
label = "feed"
group = 1
keyword = "FEED"
values = [ { displayName = "连续纸", command = 'CONT' } ]
[[item]]
label = "header"
group = 1
keyword = "HEADER"
listKind = true
values = [ { displayName = "长页眉", command = ')" +
                             header + R"(' } ]
[[item]]
label = "copies"
keyword = "COPIES"
values = [ { displayName = "1", command = '1' } ]
)";
  EXPECT_EQ(StreamOf(dir, source, "DEMO.STA"),
            "\x1B\x01@QMX BEGIN\n@QMX SYS EMU = QBSTD FEED = CONT \n@QMX PAPER HEADER = " + header +
                " COPIES = 1 \n@QMX END\n");
}

}  // namespace

namespace {

// Binary never goes to a terminal; --hex does, and -o writes a file.
TEST(Cli, StreamWritesNoBinaryToATerminal) {
  qbtest::TempDir dir;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string terminal = ptsname(master);
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA";
  // The terminal takes stdout; stderr still goes to the file.
  std::string err = dir / "err";
  auto run = [&](const std::string& args) {
    std::string cmd =
        std::string(QBMODEL_BIN) + " stream " + sample + args + " >" + terminal + " 2>" + err;
    int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(run(""), 1);
  qbtest::Image message = qbtest::ReadAll(err);
  EXPECT_NE(std::string(message.begin(), message.end())
                .find("not writing the binary stream to a "
                      "terminal"),
            std::string::npos);
  EXPECT_EQ(run(" --hex"), 0);
  EXPECT_EQ(run(" -o " + (dir / "out.prn")), 0);
  close(master);
  RunResult piped = Qbmodel(dir, "stream " + sample);
  qbtest::Image written = qbtest::ReadAll(dir / "out.prn");
  EXPECT_EQ(std::string(written.begin(), written.end()), piped.out);
  EXPECT_FALSE(piped.out.empty());
}

// An output that is not a regular file (a device, a FIFO, standard output) is
// written as it is; a symbolic link to a regular file is refused and neither it nor its
// target changes, also when the link is the model file that set edits.
TEST(Cli, OutputsThatAreNoFilesAreWrittenAndLinksNeverWrittenThrough) {
  qbtest::TempDir dir;
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA";
  EXPECT_EQ(Qbmodel(dir, "stream " + sample + " -o /dev/null").status, 0);
  RunResult piped = Qbmodel(dir, "stream " + sample);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string cmd = "cat " + (dir / "fifo") + " >" + (dir / "got") + " & " + QBMODEL_BIN +
                    " stream " + sample + " -o " + (dir / "fifo") + "; s=$?; wait; exit $s";
  int raw = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
  Image got = qbtest::ReadAll(dir / "got");
  EXPECT_EQ(std::string(got.begin(), got.end()), piped.out);
  // Standard output redirected into a file, named as /dev/stdout.
  EXPECT_EQ(Qbmodel(dir, "stream " + sample + " -o /dev/stdout").out, piped.out);

  // A device that refuses the bytes, and a socket that cannot be opened.
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string sockPath = dir / "sock";
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, sockPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct Refused {
    std::string out, error;
  } refused[] = {{"/dev/full", "cannot write: No space left on device"},
                 {sockPath, "cannot open: No such device or address"}};
  for (const Refused& r : refused) {
    RunResult run = Qbmodel(dir, "stream " + sample + " -o " + r.out);
    EXPECT_EQ(run.status, 1) << r.out;
    EXPECT_EQ(run.err, "qbmodel: " + r.out + ": " + r.error + "\n");
  }
  close(sock);

  std::filesystem::copy_file(sample, dir / "victim.sta");
  Image victim = qbtest::ReadAll(dir / "victim.sta");
  std::filesystem::create_symlink("victim.sta", dir / "LINK.STA");
  for (const std::string& args : {"stream " + sample + " -o " + (dir / "LINK.STA"),
                                  "set " + (dir / "LINK.STA") + " 仿真模式=行式兼容"}) {
    RunResult r = Qbmodel(dir, args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err, "qbmodel: " + (dir / "LINK.STA") + ": cannot replace: Is a symbolic link\n")
        << args;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "LINK.STA"));
    EXPECT_EQ(qbtest::ReadAll(dir / "victim.sta"), victim) << args;
  }
}

// A "Gap setting" file is escape-code for BOOTDESK and job-language for
// LIVEDSK: its dump says which, so it builds the same bytes under any name.
TEST(Cli, DumpOfAGapSettingFileBuildsTheSameBytesWhateverTheOutputName) {
  qbtest::TempDir dir;
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB2480G.GAP";
  RunResult dump = Qbmodel(dir, "dump " + sample);
  ASSERT_EQ(dump.status, 0);
  EXPECT_NE(dump.out.find("\nprogram = \"bootdesk\"\n"), std::string::npos) << dump.out;
  qbtest::WriteText(dir / "g.toml", dump.out);
  for (const char* name : {"SAME.GAP", "OTHER.STE"}) {
    RunResult r = Qbmodel(dir, "build " + (dir / "g.toml") + " " + (dir / name));
    ASSERT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(qbtest::ReadAll(dir / name), qbtest::ReadAll(sample)) << name;
  }
  // Any other mode's dump says nothing of the program.
  RunResult other = Qbmodel(dir, "dump " + std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA");
  EXPECT_EQ(other.out.find("program ="), std::string::npos);
  // --program that contradicts the source is refused.
  RunResult clash =
      Qbmodel(dir, "build " + (dir / "g.toml") + " " + (dir / "X.GAP") + " --program livedsk");
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("the source is for bootdesk"), std::string::npos) << clash.err;
}

}  // namespace

namespace {

// Output that cannot reach standard output (a full disk) is a failure with
// its reason, whichever command wrote it; a usage error stays a usage error.
TEST(Cli, AnOutputThatCannotBeWrittenFails) {
  qbtest::TempDir dir;
  std::string sample = std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA";
  const std::pair<std::string, int> cases[] = {
      {"show " + sample, 1},  {"show --all " + sample, 1},
      {"dump " + sample, 1},  {"stream --hex " + sample, 1},
      {"check " + sample, 1}, {"--help", 1},
      {"--version", 1},       {"show", 2},
  };
  for (const auto& [args, status] : cases) {
    std::string err = dir / "err";
    std::string cmd = std::string(QBMODEL_BIN) + " " + args + " >/dev/full 2>" + err;
    int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, status) << args;
    qbtest::Image message = qbtest::ReadAll(err);
    std::string text(message.begin(), message.end());
    if (status == 1) {
      EXPECT_EQ(text.rfind("qbmodel: standard output: ", 0), 0u) << args << text;
    }
  }
}

}  // namespace
