// LIVEDSK's own commands: the data file behind F1 (its prompts, the
// subdirectory, the overwrite question, what is written and saved) and the
// paper eject of F5.
#include "livedsk/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/settings_screen.h"
#include "console/dialogs.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "model/name_field.h"
#include "output/command_stream.h"
#include "output/interface_cycle.h"
#include "tests/support/program_rig.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using Rig = qbtest::ProgramRig;

namespace {

constexpr uint16_t kBackspace = 0x0E08;

// The key word of a printable character.
uint16_t Ch(char c) {
  return static_cast<uint16_t>(0x1500 | static_cast<uint8_t>(c));
}

// Key words of the characters of a text.
std::vector<uint16_t> Typed(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}

// LIVEDSK on a job-language model of three items, the data file as interface.
struct LiveRig : qbtest::ProgramRig {
  LiveRig() : ProgramRig(ProgramKind::Livedsk) {
    qbtest::ImageModel m = qbtest::Chain(3);
    m.mode = "PJL";
    dir.Write("MODEL.STE", qbtest::ImageOf(m));
    std::strcpy(p.model.ModelFileName, "MODEL.STE");
    p.main.NavLevel = 2;
    EXPECT_EQ(EnterSettingsScreen(p), CatalogueOk);
    p.output.InterfaceKind = InterfaceDataFile;
  }
  // Runs keys until they run out or the screen is left.
  void Keys(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) con.PushKey(k);
    try {
      while (!p.main.leave) HandleSettingsKey(p, ReadKey(con));
    } catch (const KeysExhausted&) {
    }
  }
  // Runs WriteDataFile on the keys; 0xFF when they ran out first.
  uint8_t Write(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) con.PushKey(k);
    try {
      return static_cast<uint8_t>(WriteDataFile(p));
    } catch (const KeysExhausted&) {
      return 0xFF;
    }
  }
  // The stream the loaded model sends.
  std::string Stream() {
    std::string s;
    BuildCommandStream(p.image(), NameOf(p.model.CurrentModeName), p.rules.files.formatKind,
                       p.screen.LastItemIndex,
                       [&](std::span<const uint8_t> b) { s.append(b.begin(), b.end()); });
    return s;
  }
  bool Showed(MessageNumber message) const {
    return con.Output().find(MessageText(p.rules, message)) != std::string::npos;
  }
};

// Joins key lists.
std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
  std::vector<uint16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<uint16_t> kEnter = {key::Enter};
const std::vector<uint16_t> kEsc = {key::Esc};

}  // namespace

// The two prompts: what is typed, where the file lands, and what Esc does.
TEST(WriteDataFile, PromptsAndWhereTheFileLands) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    uint8_t result;
    const char* path;  // the data file written, or null
    int beeps;
  } cases[] = {
      {"empty subdirectory", Join({kEnter, Typed("ABC"), kEnter}), 0, "ABC._PR", 0},
      {"subdirectory", Join({Typed("OUT"), kEnter, Typed("ABC"), kEnter}), 0, "OUT\\ABC._PR", 0},
      {"empty name refused", Join({kEnter, kEnter, Typed("X"), kEnter}), 0, "X._PR", 1},
      {"ninth character refused", Join({kEnter, Typed("ABCDEFGHI"), kEnter}), 0, "ABCDEFGH._PR", 1},
      {"backspace and left delete",
       Join({kEnter, Typed("ABX"), {kBackspace, key::Left}, Typed("Z"), kEnter}), 0, "AZ._PR", 0},
      {"a mark and a digit", Join({kEnter, Typed("A-1_"), kEnter}), 0, "A-1_._PR", 0},
      {"a dot is refused", Join({kEnter, Typed("A.B"), kEnter}), 0, "AB._PR", 1},
      {"Esc at the subdirectory", kEsc, 2, nullptr, 0},
      {"Esc at the name goes back", Join({kEnter, Typed("AB"), kEsc, kEsc}), 2, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveRig r;
    int beeps = r.con.BeepCount();
    EXPECT_EQ(r.Write(c.keys), c.result);
    EXPECT_EQ(r.con.BeepCount() - beeps, c.beeps);
    if (c.path != nullptr) {
      EXPECT_STREQ(r.p.output.DataFilePath, c.path);
      EXPECT_EQ(r.ports.BytesOf(c.path), r.Stream());
    } else {
      EXPECT_TRUE(r.ports.Calls().empty());
      EXPECT_EQ(r.Row(20), "Help of item 0");
    }
  }
}

// What is typed shows in the field of its prompt on row 21: the subdirectory
// from column 48 (message 12), the name from column 38 (message 16).
TEST(WriteDataFile, TypedTextShowsInThePromptsField) {
  struct Case {
    std::vector<uint16_t> keys;
    int column;  // where the typed "ABC" starts on row 21
  } cases[] = {{Typed("ABC"), 48}, {Join({Typed("OUT"), kEnter, Typed("ABC")}), 38}};
  for (const Case& c : cases) {
    LiveRig r;
    EXPECT_EQ(r.Write(c.keys), 0xFF);  // still in the prompt
    EXPECT_EQ(r.Cells(21, c.column - 1, 5), " ABC ") << c.column;
  }
}

// The subdirectory is made when new and used as it is when it exists.
TEST(WriteDataFile, SubdirectoryMadeOrUsed) {
  for (bool exists : {false, true}) {
    LiveRig r;
    if (exists) {
      std::filesystem::create_directory(r.dir / "OUT");
      r.dir.Write("OUT/OLD", std::string("old"));
    }
    EXPECT_EQ(r.Write(Join({Typed("OUT"), kEnter, Typed("ABC"), kEnter})), 0);
    EXPECT_TRUE(std::filesystem::is_directory(r.dir / "OUT"));
    if (exists) {
      EXPECT_TRUE(std::filesystem::exists(r.dir / "OUT/OLD"));
    }
  }
}

// A subdirectory name taken by a plain file or a DOS device: message 17,
// nothing written.
TEST(WriteDataFile, SubdirectoryTakenByAFileOrDevice) {
  for (const char* name : {"TAKEN", "PRN", "com1"}) {
    LiveRig r;
    r.dir.Write("TAKEN", std::string("a file"));
    EXPECT_EQ(r.Write(Join({Typed(name), kEnter, Typed("ABC"), kEnter, kEnter})), 2) << name;
    EXPECT_TRUE(r.Showed(MsgPathRefused)) << name;
    EXPECT_TRUE(r.ports.Calls().empty()) << name;
    EXPECT_EQ(r.Row(20), "Help of item 0");
  }
}

// An existing data file: Y writes over it, N goes back to the first prompt
// and leaves it alone.
TEST(WriteDataFile, OverwriteQuestion) {
  for (uint16_t answer : {Ch('y'), Ch('N')}) {
    LiveRig r;
    r.dir.Write("ABC._PR", std::string("old contents"));
    uint8_t result = r.Write(Join({kEnter, Typed("ABC"), kEnter, {answer}, kEsc}));
    EXPECT_TRUE(r.Showed(MsgOverwriteQuestion));
    if (answer == Ch('y')) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(r.ports.BytesOf("ABC._PR"), r.Stream());
    } else {
      EXPECT_EQ(result, 2);
      EXPECT_TRUE(r.ports.Calls().empty());
      EXPECT_TRUE(r.Showed(MsgDirectoryPrompt));
    }
  }
}

// The question is about the file in the subdirectory: OUT\ABC._PR there asks
// it, an ABC._PR beside OUT does not.
TEST(WriteDataFile, OverwriteQuestionInASubdirectory) {
  struct Case {
    const char* existing;
    bool asked;
  } cases[] = {{"OUT/ABC._PR", true}, {"ABC._PR", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    LiveRig r;
    std::filesystem::create_directory(r.dir / "OUT");
    r.dir.Write(c.existing, std::string("old contents"));
    uint8_t result = r.Write(Join({Typed("OUT"), kEnter, Typed("ABC"), kEnter, {Ch('y')}}));
    EXPECT_EQ(r.Showed(MsgOverwriteQuestion), c.asked);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(r.ports.BytesOf("OUT\\ABC._PR"), r.Stream());
  }
}

// The model file cannot be saved after the data file was written: message 2,
// the end as after a save, and a line that says so for standard error.
TEST(LivedskKeys, F1OnTheDataFileWithAFailedSave) {
  LiveRig r;
  std::filesystem::remove(r.dir / "MODEL.STE");
  std::filesystem::create_directory(r.dir / "MODEL.STE");
  r.Keys(Join({{key::F1, Ch('Y'), key::Enter}, Typed("ABC"), kEnter, kEnter}));
  EXPECT_TRUE(r.Showed(MsgModelFileError));
  EXPECT_TRUE(r.p.main.quit);
  EXPECT_EQ(r.p.main.report, "MODEL.STE: not saved: Is a directory (the data file was written)");
}

// A data file that cannot be created: message 6, result 1.
TEST(WriteDataFile, FileThatCannotBeCreated) {
  LiveRig r;
  r.ports.Target("ABC._PR").opens = false;
  EXPECT_EQ(r.Write(Join({kEnter, Typed("ABC"), kEnter, kEnter})), 1);
  EXPECT_TRUE(r.Showed(MsgPrinterNotReady));
}

// F1 on the data file: N changes nothing; Y and a completed dialog save the
// model and end the program without a message.
TEST(LivedskKeys, F1OnTheDataFile) {
  {
    LiveRig r;
    r.Keys({key::F1, Ch('n')});
    EXPECT_TRUE(r.Showed(MsgDataFileQuestion));
    EXPECT_FALSE(r.p.main.leave);
    EXPECT_TRUE(r.ports.Calls().empty());
  }
  LiveRig r;
  r.Keys({key::Enter, key::Down, key::Enter});
  std::string stream = r.Stream();
  r.Keys(Join({{key::F1, Ch('Y'), key::Enter}, Typed("ABC"), kEnter}));
  EXPECT_TRUE(r.p.main.quit);
  EXPECT_EQ(r.p.main.ExitMessage, 0);
  EXPECT_EQ(r.ports.BytesOf("ABC._PR"), stream);
  std::ifstream saved(r.dir / "MODEL.STE", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_EQ(bytes, std::string(r.p.model.image.begin(), r.p.model.image.end()));
}

// F5: one form feed to a ready port, message 6 for one that does not open,
// a beep on the data file.
TEST(LivedskKeys, PaperEject) {
  struct Case {
    const char* what;
    uint8_t kind;
    bool fails;
    std::string sent;
    bool message6;
    int beeps;
  } cases[] = {
      {"ready printer", InterfaceLpt, false, "\x0C", false, 0},
      {"busy printer", InterfaceLpt, true, "", true, 1},
      {"serial port", InterfaceCom, false, "\x0C", false, 0},
      {"serial port that does not open", InterfaceCom, true, "", true, 1},
      {"data file", InterfaceDataFile, false, "", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveRig r;
    r.p.output.InterfaceKind = c.kind;
    std::strcpy(r.p.output.InterfaceName, c.kind == InterfaceCom ? "COM1" : "LPT1");
    if (c.kind == InterfaceLpt && c.fails) r.ports.Printer(0).status = 0x10;
    if (c.kind == InterfaceCom) {
      r.ports.Target("COM1").opens = !c.fails;
      r.ports.Target("COM1").ready = false;  // the eject makes no readiness test
    }
    r.con.TakeOutput();
    int beeps = r.con.BeepCount();
    r.Keys({key::F5, key::Enter});
    std::string sent = c.kind == InterfaceCom ? r.ports.BytesOf("COM1") : r.ports.BytesOf(0);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(r.Showed(MsgPrinterNotReady), c.message6);
    EXPECT_EQ(r.con.BeepCount() - beeps, c.beeps);
    EXPECT_EQ(r.Row(20), "Help of item 0");
  }
}
