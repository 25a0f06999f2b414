// --json: every command's object is read by python3's own JSON reader
// (python3 -m json.tool) and checked field by field; strings of any bytes
// come out as valid UTF-8 JSON.
#include <algorithm>

#include "qbmodel_fixture.h"
#include "tools/qbmodel/json_out.h"

namespace {

using qbtest::Qbmodel;
using qbtest::RunResult;
using qbtest::ShellQuoted;

// Checks that python3 -m json.tool reads json, then prints the Python
// expression expr over it (the object is d), one run per call.
std::string Field(const qbtest::TempDir& dir, const std::string& json, const std::string& expr) {
  // The JSON goes to python3 through a file, so its quotes and newlines never meet the shell. Each
  // call overwrites out.json and field in dir, so two calls must not share a dir at the same time.
  qbtest::WriteText(dir / "out.json", json);
  std::string check = "python3 -m json.tool " + (dir / "out.json") + " >/dev/null 2>&1";
  // A failure here shows the raw JSON. It doesn't end the helper, because gtest's ASSERT macros
  // need a void function.
  EXPECT_EQ(std::system(check.c_str()), 0) << json;
  // The parentheses around expr let a comma list become one tuple. Callers therefore compare with
  // Python's printed form: strings in single quotes, True, False and None, while a lone string
  // prints bare.
  std::string cmd = "python3 -c " +
                    ShellQuoted(
                        "import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                        "v=(" +
                        expr + ")\nprint(v)") +
                    " " + (dir / "out.json") + " >" + (dir / "field") + " 2>&1";
  // Standard error lands in field too, so a missing key fails this check and its traceback shows
  // up in the caller's comparison.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << expr;
  qbtest::Image out = qbtest::ReadAll(dir / "field");
  std::string text(out.begin(), out.end());
  // Drops only the newline that print adds; one belonging to the value stays.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(Json, StringsEscapeControlBytesAndBytesThatAreNotUtf8) {
  using qb::tool::JsonString;
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // The length 7 is given because the last byte is a NUL, where a plain C string would end.
  EXPECT_EQ(JsonString(std::string("\x1b[2J\n\x7f\0", 7)), "\"\\u001B[2J\\u000A\\u007F\\u0000\"");
  EXPECT_EQ(JsonString("打印"), "\"打印\"");
  // FF occurs nowhere in UTF-8 and C3 lacks its second byte; each becomes U+FFFD, written EF BF
  // BD.
  EXPECT_EQ(JsonString("\xff\xc3"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // Overlong forms and surrogates are no UTF-8; a four-byte character is.
  EXPECT_EQ(JsonString("\xc0\xaf"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // Replacement goes byte by byte: the three bytes that would encode the surrogate U+D800 give
  // three U+FFFD, not one.
  EXPECT_EQ(JsonString("\xed\xa0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonString("\xf0\x9f\x98\x80"), "\"\xf0\x9f\x98\x80\"");
  // The edges: U+0080 and U+10FFFF are characters, past U+10FFFF is not.
  EXPECT_EQ(JsonString("\xc2\x80\xf4\x8f\xbf\xbf"), "\"\xc2\x80\xf4\x8f\xbf\xbf\"");
  // These four bytes would be U+110000, one past the last character.
  EXPECT_EQ(JsonString("\xf4\x90\x80\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonString("\xe6\x89"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");  // cut short
}

TEST(Json, ShowGivesEveryChainItemWithItsValues) {
  qbtest::TempDir dir;
  std::string m = dir / "M.STA";
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA", m);
  // One item is moved off its default so that the changed flag and the --changed filter have
  // something to show.
  ASSERT_EQ(Qbmodel(dir, "set " + m + " 打印质量=草稿").status, 0);
  RunResult r = Qbmodel(dir, "show " + m + " --json");
  ASSERT_EQ(r.status, 0);
  std::string shown = Qbmodel(dir, "show " + m).out;
  // The text report has one line per item, so its line count gives the expected length without
  // fixing the sample's size here.
  size_t lines = static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n'));
  EXPECT_EQ(Field(dir, r.out, "d['file'], d['program'], d['printer'], d['mode'], len(d['items'])"),
            "('" + m + "', 'bootdesk', 'QB-2480K', 'CODEX', " + std::to_string(lines) + ")");
  // Positions count from 1, so index 1 holds position 2. Python prints a dict in the order it was
  // read, so this also fixes the order of the keys.
  EXPECT_EQ(
      Field(dir, r.out, "d['items'][1]"),
      "{'name': '打印质量', 'position': 2, 'value': '草稿', 'default': '信函质量', 'changed': "
      "True, 'values': ['草稿', '高速草稿', '信函质量', '高密度信函']}");
  RunResult changed = Qbmodel(dir, "show " + m + " --json --changed --all");
  EXPECT_EQ(Field(dir, changed.out, "[i['name'] for i in d['items']]"), "['打印质量']");
  RunResult all = Qbmodel(dir, "show " + m + " --json --all");
  // The null position prints as None. Collecting into a list also shows a missing item as [] and a
  // repeated one as two entries.
  EXPECT_EQ(Field(dir, all.out, "[i['position'] for i in d['items'] if i['name'] == '节能等待']"),
            "[None]");
}

TEST(Json, ApplyGivesTheChangesThePortsAndTheOutcome) {
  qbtest::TempDir dir;
  std::string m = dir / "M.STA";
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480C.STA", m);
  // The folder none is never created, so the second port cannot be opened while the first works.
  std::string good = "file:" + (dir / "g.prn"), bad = "file:" + (dir / "none/b.prn");
  RunResult failed =
      Qbmodel(dir, "apply " + m + " 打印质量=草稿 --json --port " + good + " --port " + bad);
  EXPECT_EQ(failed.status, 1);
  // One port did get the stream, yet sent is False: it stands for all ports together. changed is
  // True although nothing was saved.
  EXPECT_EQ(Field(dir, failed.out, "d['result'], d['changed'], d['sent'], d['saved'], d['check']"),
            "('failed', True, False, False, False)");
  EXPECT_EQ(Field(dir, failed.out, "d['changes']"),
            "[{'item': '打印质量', 'before': '信函质量', 'after': '草稿'}]");
  // Measured before the later runs send to the same file again.
  size_t bytes = qbtest::ReadAll(dir / "g.prn").size();
  EXPECT_EQ(Field(dir, failed.out, "d['ports'][0], d['ports_sent'], d['ports_failed'], d['bytes']"),
            "({'port': '" + good + "', 'sent': True, 'bytes': " + std::to_string(bytes) +
                "}, 1, 1, " + std::to_string(bytes) + ")");
  EXPECT_EQ(Field(dir, failed.out, "d['ports'][1]['sent'], d['ports'][1]['error']"),
            "(False, 'cannot open " + bad +
                " for appending (now: cannot create: No such file or directory)')");
  EXPECT_EQ(Field(dir, failed.out, "d['error']"),
            "1 of 2 ports did not receive the stream; the model file keeps its old values");

  // The failed run left the model as it was, so the same setting is still a change here. With
  // --check the ports list stays empty even though a port is given.
  RunResult check = Qbmodel(dir, "apply " + m + " 打印质量=草稿 --json --check --port " + good);
  EXPECT_EQ(Field(dir, check.out, "d['result'], d['changed'], d['sent'], d['ports'], 'error' in d"),
            "('would apply', True, False, [], False)");
  RunResult applied = Qbmodel(dir, "apply " + m + " 打印质量=草稿 --json --port " + good);
  EXPECT_EQ(Field(dir, applied.out, "d['result'], d['changed'], d['sent'], d['saved']"),
            "('applied', True, True, True)");
  // Relies on the run before having saved the value: with nothing left to change, nothing is sent.
  RunResult again = Qbmodel(dir, "apply " + m + " 打印质量=草稿 --json --port " + good);
  EXPECT_EQ(Field(dir, again.out, "d['result'], d['changed'], d['sent'], d['changes']"),
            "('unchanged', False, False, [])");
}

TEST(Json, SendDiffAndPortsEachGiveOneObject) {
  qbtest::TempDir dir;
  // The sample is used in place, since send and diff leave it alone; set runs on a copy further
  // down.
  std::string m = std::string(QB_EXAMPLES_DIR) + "/QB6100C.STE";
  // A port name holding an escape byte comes out escaped, as valid JSON.
  std::string good = "file:" + (dir / "g.prn"), odd = "no\x1b[2Jsuch";
  RunResult send =
      Qbmodel(dir, "send " + m + " --json --port " + good + " --port " + ShellQuoted(odd));
  EXPECT_EQ(send.status, 1) << send.err;
  // Looks at the raw output, because a JSON reader would turn the escape back into the byte.
  EXPECT_NE(send.out.find("\"no\\u001B[2Jsuch\""), std::string::npos) << send.out;
  EXPECT_EQ(Field(dir, send.out,
                  "d['file'], d['printer'], d['mode'], d['ports_sent'], d['ports_failed'], "
                  "d['ports'][0]['sent']"),
            "('" + m + "', 'QB-6100', 'CODEX2', 1, 1, True)");
  // Python compares the decoded name itself, so no escape byte has to pass through the printed
  // result.
  EXPECT_EQ(
      Field(dir, send.out, "d['ports'][1]['port'] == 'no\\x1b[2Jsuch', d['ports'][1]['sent']"),
      "(True, False)");

  // In the text report it is shown, not sent to the terminal.
  RunResult text = Qbmodel(dir, "send " + m + " --port " + ShellQuoted(odd));
  // rfind from position 0 tests for a prefix; the name must begin the report with its escape byte
  // spelled as four visible characters.
  EXPECT_EQ(text.out.rfind("no\\x1b[2Jsuch: failed: ", 0), 0u) << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);

  std::string b = dir / "B.STE";
  std::filesystem::copy_file(m, b);
  ASSERT_EQ(Qbmodel(dir, "set " + b + " 1=2").status, 0);
  RunResult diff = Qbmodel(dir, "diff " + m + " " + b + " --json");
  // Differing files give status 1, though the command itself worked.
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(Field(dir, diff.out, "d['printer'], d['mode']"), "('QB-6100', 'CODEX2')");
  // Sorting a dict yields its keys, so this checks which fields a difference has, not their
  // values.
  EXPECT_EQ(Field(dir, diff.out, "d['same'], len(d['differences']), sorted(d['differences'][0])"),
            "(False, 1, ['a', 'b', 'item'])");
  RunResult same = Qbmodel(dir, "diff " + m + " " + m + " --json");
  EXPECT_EQ(Field(dir, same.out, "d['same'], d['differences']"), "(True, [])");

  std::filesystem::create_directories(dir / "config/quillarbridge");
  qbtest::WriteText(dir / "config/quillarbridge/ports",
                    "LPT1 = file:" + (dir / "lpt1.prn") + "\nLPT2 = socket://127.0.0.1:9\n");
  // The setting ends in a space because it is put directly before the program's path. It points
  // the run at the table written above instead of the user's own; each source is that file and the
  // entry's line.
  RunResult ports = Qbmodel(dir, "ports --json", "XDG_CONFIG_HOME=" + (dir / "config") + " ");
  EXPECT_EQ(ports.status, 0) << ports.err;
  EXPECT_EQ(Field(dir, ports.out,
                  "d['table'], [(p['name'], p['target'], p['source']) for p in d['ports']]"),
            "('" + (dir / "config/quillarbridge/ports") +
                "', [('LPT1', 'file:" + (dir / "lpt1.prn") + "', '" +
                (dir / "config/quillarbridge/ports") + ":1'), ('LPT2', 'socket://127.0.0.1:9', '" +
                (dir / "config/quillarbridge/ports") + ":2')])");
}

}  // namespace
