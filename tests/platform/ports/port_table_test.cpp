// Reading the port table: accepted entries and options, refused lines with
// their line numbers, the equipment word, and where the table is looked for.
#include "platform/host/ports/port_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/temp_dir.h"

namespace qbtest {
using namespace qb;
namespace {

// Parses port tables from text or from files and checks the stored targets, the refusals and the
// equipment word computed from the result. Refusals are compared by the start of the message:
// origin, line number and reason. Most tests pass the text directly to ParsePortTable; the loading
// test writes a table under a temporary directory and points XDG_CONFIG_HOME at it through
// ScopedEnv. A refused parse must leave the caller's table as it was.
TEST(PortTable, ReadsEveryKindOfTargetWithCommentsAndBlankLines) {
  // The lines differ on purpose in case, in blanks around the equals sign, in a trailing comment,
  // in a CR LF ending and in the order of the serial options.
  const std::string text =
      "# my ports\n"
      "\n"
      "LPT1 = /dev/usb/lp0\n"
      "  lpt2=socket://printer.lan:9100   # office\n"
      "LPT3 = file:/home/me/capture.prn\r\n"
      "COM1 = /dev/ttyUSB0 9600 8N1 rtscts\n"
      "COM2 = /dev/ttyS1 xonxoff 7e2 115200\n"
      "COM3 = /dev/ttyACM0\n";
  PortTable t;
  std::string error;
  ASSERT_TRUE(ParsePortTable(text, "ports", t, error)) << error;
  // The maps are keyed by the number in the port name, so LPT1 is entry 1. A missing entry makes
  // at() throw, which fails the test.
  EXPECT_EQ(t.lpt.at(1).kind, PortTargetKind::Device);
  EXPECT_EQ(t.lpt.at(1).path, "/dev/usb/lp0");
  EXPECT_EQ(t.lpt.at(2).kind, PortTargetKind::Socket);
  EXPECT_EQ(t.lpt.at(2).host, "printer.lan");
  EXPECT_EQ(t.lpt.at(2).port, 9100);
  EXPECT_EQ(t.lpt.at(3).kind, PortTargetKind::File);
  // The exact match also shows that the carriage return did not become part of the path.
  EXPECT_EQ(t.lpt.at(3).path, "/home/me/capture.prn");
  EXPECT_EQ(t.lpt.at(3).line, 5);
  EXPECT_EQ(t.com.at(2).line, 7);
  const SerialSettings& c1 = t.com.at(1).serial;
  EXPECT_EQ(c1.speed, 9600u);
  EXPECT_EQ(c1.flow, FlowControl::RtsCts);
  // Options are told apart by their form, not their place: "xonxoff 7e2 115200" gives flow
  // control, then 7 data bits, even parity and 2 stop bits, then the speed. The small e is stored
  // as 'E'.
  const SerialSettings& c2 = t.com.at(2).serial;
  EXPECT_EQ(c2.speed, 115200u);
  EXPECT_EQ(c2.dataBits, 7);
  EXPECT_EQ(c2.parity, 'E');
  EXPECT_EQ(c2.stopBits, 2);
  EXPECT_EQ(c2.flow, FlowControl::XonXoff);
  const SerialSettings& c3 = t.com.at(3).serial;  // defaults
  EXPECT_EQ(c3.speed, 9600u);
  EXPECT_EQ(c3.dataBits, 8);
  EXPECT_EQ(c3.parity, 'N');
  EXPECT_EQ(c3.flow, FlowControl::None);
}

TEST(PortTable, NetworkTargetsTakeTheirDefaultPorts) {
  PortTable t;
  std::string error;
  // The text starts with one UTF-8 byte order mark, which is skipped. A second one counts as part
  // of the port name, as a case of the malformed lines shows.
  ASSERT_TRUE(
      ParsePortTable("\xEF\xBB\xBFLPT1 = socket://[::1]\nLPT2 = cups:Office_Dot_Matrix\n"
                     "LPT3 = cups://printserver.lan/Labels\n",
                     "ports", t, error))
      << error;
  // The brackets only separate the address from a port number and are not stored.
  EXPECT_EQ(t.lpt.at(1).host, "::1");
  EXPECT_EQ(t.lpt.at(1).port, 9100);
  EXPECT_EQ(t.lpt.at(2).kind, PortTargetKind::Cups);
  EXPECT_EQ(t.lpt.at(2).queue, "Office_Dot_Matrix");
  EXPECT_EQ(t.lpt.at(2).host, "") << "the default server";
  EXPECT_EQ(t.lpt.at(3).host, "printserver.lan");
  EXPECT_EQ(t.lpt.at(3).port, 631);
  EXPECT_EQ(t.lpt.at(3).queue, "Labels");
  // The same table is parsed into again. Its earlier LPT1 does not count as a duplicate, because
  // repeats are judged within one text.
  ASSERT_TRUE(ParsePortTable("LPT1 = cups://[fe80::1]:8631/Q\n", "ports", t, error)) << error;
  EXPECT_EQ(t.lpt.at(1).host, "fe80::1");
  EXPECT_EQ(t.lpt.at(1).port, 8631);
}

TEST(PortTable, MalformedLinesAreRefusedWithFileLineAndReason) {
  // Each text holds one fault, and each error is only the start of the expected message. Names are
  // reported in capitals whatever the table wrote, so "lpt9" is refused as LPT9. LPT0 is an
  // unknown name, while LPT4 is a known one that cannot be offered.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"LPT1 /dev/lp0\n", "ports:1: expected 'NAME = TARGET'"},
      {"\n# x\nLPX1 = /dev/lp0\n", "ports:3: unknown port name 'LPX1'"},
      {"LPT0 = /dev/lp0\n", "ports:1: unknown port name"},
      {"LPT1 = /dev/lp0\nlpt1 = /dev/lp1\n", "ports:2: LPT1 is already given on line 1"},
      {"COM2 =\n", "ports:1: COM2 has no target"},
      {"LPT1 = printer\n", "ports:1: unknown target 'printer'"},
      {"LPT1 = /dev/lp0 9600\n", "ports:1: LPT1 takes one target and no options"},
      {"LPT2 = socket://host:0\n", "ports:1: port number '0'"},
      {"LPT2 = socket://host:99999\n", "ports:1: port number"},
      {"LPT2 = socket://:9100\n", "ports:1: socket target needs a host name"},
      {"LPT2 = socket://fe80::1:9100\n", "ports:1: write an IPv6 address in brackets"},
      {"LPT3 = file:\n", "ports:1: file: target needs a path"},
      {"COM1 = /dev/ttyUSB0 9601\n", "ports:1: speed 9601"},
      {"COM1 = /dev/ttyUSB0 9N1\n", "ports:1: unknown serial option '9N1'"},
      {"COM1 = /dev/ttyUSB0 8N3\n", "ports:1: unknown serial option '8N3'"},
      {"COM1 = /dev/ttyUSB0 dsrdtr\n", "ports:1: unknown serial option 'dsrdtr'"},
      {"COM1 = /dev/ttyUSB0 9600 19200\n", "ports:1: serial option '19200' repeats"},
      {"COM1 = socket://host:1\n", "ports:1: serial target 'socket://host:1' must be a device"},
      // Names the equipment word can never report.
      {"LPT4 = /dev/lp0\n", "ports:1: LPT4 is not a port the programs can offer"},
      {"lpt9 = /dev/lp0\n", "ports:1: LPT9 is not a port the programs can offer"},
      {"COM8 = /dev/ttyUSB0\n", "ports:1: COM8 is not a port the programs can offer"},
      {"COM9 = /dev/ttyUSB0\n", "ports:1: COM9 is not a port the programs can offer"},
      // CUPS queues.
      {"COM1 = cups:Office\n", "ports:1: a CUPS queue can stand for LPT1-LPT3 only"},
      {"LPT1 = cups:\n", "ports:1: cups target needs a queue name"},
      {"LPT1 = cups://host:631\n", "ports:1: cups target needs a queue name"},
      {"LPT1 = cups://:631/Q\n", "ports:1: cups target needs a host name"},
      {"LPT1 = cups://host:0/Q\n", "ports:1: port number '0'"},
      {"LPT1 = cups:A/B\n", "ports:1: 'A/B' is not a CUPS queue name"},
      // Our own terminal and the console are no serial ports.
      {"COM1 = /dev/tty\n", "ports:1: /dev/tty is this program's own terminal"},
      {"COM2 = /dev/console 9600\n", "ports:1: /dev/console is the system console"},
      // Text that would act on the terminal is refused and shown escaped.
      {"LPT1 = /dev/lp0\x1b]0;owned\x07\n", "ports:1: the line holds the control character \\x1b"},
      {"# fine\nLPT1 = /dev/lp0\x7f\n", "ports:2: the line holds the control character \\x7f"},
      {"LPT1 = \xe2\x80\xaeprinter\n", "ports:1: unknown target '\\u{202E}printer'"},
      {"LPT1 = \xff\xfeprinter\n", "ports:1: unknown target '\\xff\\xfeprinter'"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFLPT1 = /dev/lp0\n", "ports:1: unknown port name '\\u{FEFF}LPT1'"},
  };
  for (const Case& c : cases) {
    PortTable t;
    // Puts one entry in beforehand, so that a parser which clears the table before it finds the
    // fault is caught: the size would then be 0.
    t.lpt[1] = PortTarget{};
    std::string error;
    EXPECT_FALSE(ParsePortTable(c.text, "ports", t, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    EXPECT_EQ(t.lpt.size(), 1u) << "a refused table leaves the old one";
  }
}

TEST(PortTable, EquipmentWordCountsToTheHighestNameWithinTheBiosLimits) {
  // Bits 14-15 hold the number of parallel ports and bits 9-11 that of serial ports. LPT2 with
  // COM3 gives 2 << 14 = 0x8000 plus 3 << 9 = 0x0600, so 0x8600; the unnamed LPT1, COM1 and COM2
  // count too. The fields hold at most 3 and 7, which is why LPT4 and COM8 are refused.
  struct Case {
    const char* text;
    uint16_t word;
  } cases[] = {
      {"", 0x0000},
      {"LPT1 = /dev/lp0\nCOM1 = /dev/ttyUSB0\n", 0x4200},
      {"LPT2 = /dev/lp0\nCOM3 = /dev/ttyUSB0\n", 0x8600},
      {"LPT3 = cups:Q\nCOM7 = /dev/ttyUSB0\n", 0xCE00},
  };
  for (const Case& c : cases) {
    PortTable t;
    std::string error;
    ASSERT_TRUE(ParsePortTable(c.text, "ports", t, error)) << error;
    EXPECT_EQ(EquipmentWordOf(t), c.word) << c.text;
  }
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; a string literal does.
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one set to an empty text, which old_ alone cannot.
  bool had_ = false;
};

TEST(PortTable, UserTableUnderXdgConfigHomeIsReadAndItsErrorsNameIt) {
  qbtest::TempDir dir;
  // Declared after dir and so destroyed before it: the variable stops naming the directory before
  // dir goes away.
  ScopedEnv env("XDG_CONFIG_HOME", dir.path());
  std::filesystem::create_directories(dir / "quillarbridge");
  dir.Write("quillarbridge/ports", std::string("LPT2 = file:/tmp/x.prn\n"));
  PortTable t;
  std::string error;
  ASSERT_TRUE(LoadPortTable(t, error)) << error;
  // The source is the path of the file that was read, and the errors below start with the same
  // path.
  EXPECT_EQ(t.source, dir / "quillarbridge/ports");
  EXPECT_EQ(t.lpt.count(2), 1u);

  dir.Write("quillarbridge/ports", std::string("LPT1 = /dev/lp0\nCOM1 = /dev/ttyUSB0 fast\n"));
  EXPECT_FALSE(LoadPortTable(t, error));
  EXPECT_EQ(error.rfind(dir / "quillarbridge/ports:2: unknown serial option 'fast'", 0), 0u)
      << error;
}

TEST(PortTable, ExplicitTableThatCannotBeReadIsAnError) {
  PortTable t;
  std::string error;
  EXPECT_FALSE(LoadPortTableFrom("/nonexistent/qb/ports", t, error));
  // Only the path is required in the message, since the wording of the reason is left open here.
  EXPECT_NE(error.find("/nonexistent/qb/ports"), std::string::npos);
}

}  // namespace
}  // namespace qbtest
