// The key decoder: terminal byte sequences to BIOS key words.
#include "platform/host/input/key_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/host/input/host_keymap.h"
#include "tests/support/made_locales.h"

namespace qbtest {
using namespace qb;
namespace {

// The key words of bytes fed in one piece, then flushed (as after the Esc timeout).
std::vector<uint16_t> Words(const std::string& bytes, KeyDecoder decoder = KeyDecoder()) {
  std::vector<TermInput> inputs;
  decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), inputs);
  decoder.Flush(inputs);
  std::vector<uint16_t> words;
  for (const TermInput& in : inputs) words.push_back(KeyWordFor(in));
  return words;
}

using W = std::vector<uint16_t>;

TEST(KeyDecoder, SequencesOfCommonTerminalsGiveKeyWords) {
  struct Case {
    const char* bytes;
    W words;
  } cases[] = {
      // Cursor keys, normal and application mode.
      {"\x1b[A", {0x4800}},
      {"\x1bOB", {0x5000}},
      {"\x1b[D", {0x4B00}},
      {"\x1bOC", {0x4D00}},
      // F1-F12 of VT220, PuTTY and rxvt: 11-15, 17-21, 23, 24.
      {"\x1b[11~", {0x3B00}},
      {"\x1b[15~", {0x3F00}},
      {"\x1b[17~", {0x4000}},
      {"\x1b[21~", {0x4400}},
      {"\x1b[23~", {0x8500}},
      {"\x1b[24~", {0x8600}},
      {"\x1b[16~", {kUnknownKeyWord}},
      // xterm's F1-F4 and the Linux console's F1-F5.
      {"\x1bOP", {0x3B00}},
      {"\x1bOS", {0x3E00}},
      {"\x1b[[A", {0x3B00}},
      {"\x1b[[E", {0x3F00}},
      // Home and End in all their forms.
      {"\x1b[1~", {0x4700}},
      {"\x1b[7~", {0x4700}},
      {"\x1b[H", {0x4700}},
      {"\x1bOH", {0x4700}},
      {"\x1b[4~", {0x4F00}},
      {"\x1b[8~", {0x4F00}},
      {"\x1b[F", {0x4F00}},
      {"\x1bOF", {0x4F00}},
      // The editing keys.
      {"\x1b[2~", {0x5200}},
      {"\x1b[3~", {0x5300}},
      {"\x1b[5~", {0x4900}},
      {"\x1b[6~", {0x5100}},
      // Alt+1..Alt+0 are F1..F10; Alt with a letter gives its scan code.
      {"\x1b"
       "1",
       {0x3B00}},
      {"\x1b"
       "0",
       {0x4400}},
      {"\x1bx", {0x2D00}},
      // A lone Esc, and Esc Esc, once no more bytes come.
      {"\x1b", {0x011B}},
      {"\x1b\x1b", {0x011B, 0x011B}},
      // Esc then "[" or "O" with nothing after them: Alt with that key.
      {"\x1b[", {kNoKeyWord}},
      {"\x1bO", {0x1800}},
      // Unknown sequences are one key each, never Alt+[ and letters.
      {"\x1b[1;5A", {kUnknownKeyWord}},
      {"\x1b[99~y", {kUnknownKeyWord, 0x1579}},
      {"\x1b[200~ab", {kUnknownKeyWord, 0x1E61, 0x3062}},
      {"\x1bOx", {kUnknownKeyWord}},
      // A sequence broken off by a control byte: unknown, then that byte.
      {"\x1b[12\r", {kUnknownKeyWord, 0x1C0D}},
      // A sequence cut short when the bytes stop is one unknown key.
      {"\x1b[1", {kUnknownKeyWord}},
      // Several keys in one read.
      {"\x1b[A\x1b[Bq", {0x4800, 0x5000, 0x1071}},
      {"y\x1b[11~Y", {0x1579, 0x3B00, 0x1559}},
      // Esc then a control byte: Esc, then that byte.
      {"\x1b\r", {0x011B, 0x1C0D}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.bytes), c.words) << testing::PrintToString(c.bytes);
}

// Every sequence the decoder knows before terminfo adds its own, each with
// the BIOS key word it gives.
TEST(KeyDecoder, EveryBuiltInSequenceGivesItsKeyWord) {
  struct Case {
    const char* bytes;
    uint16_t word;
  } cases[] = {
      // Cursor keys, normal and application mode.
      {"\x1b[A", 0x4800},
      {"\x1b[B", 0x5000},
      {"\x1b[C", 0x4D00},
      {"\x1b[D", 0x4B00},
      {"\x1bOA", 0x4800},
      {"\x1bOB", 0x5000},
      {"\x1bOC", 0x4D00},
      {"\x1bOD", 0x4B00},
      // Home and End.
      {"\x1b[1~", 0x4700},
      {"\x1b[7~", 0x4700},
      {"\x1b[H", 0x4700},
      {"\x1bOH", 0x4700},
      {"\x1b[4~", 0x4F00},
      {"\x1b[8~", 0x4F00},
      {"\x1b[F", 0x4F00},
      {"\x1bOF", 0x4F00},
      // The editing keypad, Shift+Tab, keypad Enter.
      {"\x1b[2~", 0x5200},
      {"\x1b[3~", 0x5300},
      {"\x1b[5~", 0x4900},
      {"\x1b[6~", 0x5100},
      {"\x1b[Z", 0x0F00},
      {"\x1bOM", 0x1C0D},
      // xterm's F1-F4.
      {"\x1bOP", 0x3B00},
      {"\x1bOQ", 0x3C00},
      {"\x1bOR", 0x3D00},
      {"\x1bOS", 0x3E00},
      // F1-F12 of VT220, PuTTY and rxvt.
      {"\x1b[11~", 0x3B00},
      {"\x1b[12~", 0x3C00},
      {"\x1b[13~", 0x3D00},
      {"\x1b[14~", 0x3E00},
      {"\x1b[15~", 0x3F00},
      {"\x1b[17~", 0x4000},
      {"\x1b[18~", 0x4100},
      {"\x1b[19~", 0x4200},
      {"\x1b[20~", 0x4300},
      {"\x1b[21~", 0x4400},
      {"\x1b[23~", 0x8500},
      {"\x1b[24~", 0x8600},
      // F1-F5 of the Linux console.
      {"\x1b[[A", 0x3B00},
      {"\x1b[[B", 0x3C00},
      {"\x1b[[C", 0x3D00},
      {"\x1b[[D", 0x3E00},
      {"\x1b[[E", 0x3F00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Words(c.bytes), (W{c.word})) << testing::PrintToString(c.bytes);
}

// Alt+1 ... Alt+0 in xterm's eight-bit meta form (U+00B1 ... U+00B9, U+00B0)
// are F1 ... F10 where they come as one key: a UTF-8 character, or a lone
// byte. In a GB locale a byte there is also the first of a Chinese
// character, which it stays when its second byte follows.
TEST(KeyDecoder, EightBitMetaDigitsAreAltDigits) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int d = 0; d <= 9; ++d) {
    std::string bytes = {'\xc2', static_cast<char>(0xB0 + d)};
    uint16_t want = static_cast<uint16_t>(d == 0 ? 0x4400 : 0x3B00 + ((d - 1) << 8));
    EXPECT_EQ(Words(bytes), (W{want})) << d;
  }
  EXPECT_EQ(Words("\xc2\xb2y\xc2\xb3"), (W{0x3C00, 0x1579, 0x3D00}));
  EXPECT_EQ(Words("\xb2"), (W{0x3C00}));      // the byte alone
  EXPECT_EQ(Words("\xc2\xaf"), (W{0x00AF}));  // U+00AF is no digit
  EXPECT_EQ(Words("\xc2\xba"), (W{0x00BA}));
  EXPECT_EQ(Words("\xe4\xb2y"), (W{0x00E4, 0x00B2, 0x1579}));  // a broken character's bytes
  if (qbtest::MakeTestLocales() && std::setlocale(LC_CTYPE, "zh_CN.GBK") != nullptr) {
    EXPECT_EQ(Words("\xb2"), (W{0x3C00}));                       // alone until the timeout
    EXPECT_EQ(Words("\xb9\x1b"), (W{0x3B00 + 0x0800, 0x011B}));  // Alt+9, then Esc
    std::vector<uint16_t> chinese = Words("\xb2\xbb");           // 不: one character, no key
    ASSERT_EQ(chinese.size(), 1u);
    EXPECT_NE(chinese[0] & 0xFF00, 0x3C00);
    EXPECT_GE(chinese[0] & 0xFF, 0x80);
  } else {
    ADD_FAILURE() << "no GBK locale could be made";
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(KeyDecoder, AnOverlongSequenceIsStillOneUnknownKey) {
  std::string bytes = "\x1b[" + std::string(500, '1') + "~z";
  EXPECT_EQ(Words(bytes), (W{kUnknownKeyWord, 0x2C7A}));
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAreJoined) {
  KeyDecoder decoder;
  std::vector<TermInput> inputs;
  const uint8_t first[] = {0x1b, '[', '1'};
  const uint8_t second[] = {'1', '~'};
  decoder.Feed(first, sizeof first, inputs);
  EXPECT_TRUE(inputs.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(second, sizeof second, inputs);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(KeyWordFor(inputs[0]), 0x3B00);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, TerminfoSequencesAreAddedAndTakePrecedence) {
  KeyDecoder decoder;
  TermInput f13;
  f13.key = TermKey::Function;
  f13.function = 13;
  decoder.AddSequence("\x1b[1;2P", f13);
  EXPECT_EQ(Words("\x1b[1;2P", decoder), (W{0x5400}));
  decoder.AddSequence("\x1b[11~", NamedInput(TermKey::Function, 2));
  EXPECT_EQ(Words("\x1b[11~", decoder), (W{0x3C00}));
  decoder.AddSequence("\x7f", NamedInput(TermKey::Del));  // not an escape sequence: ignored
  EXPECT_EQ(Words("\x7f", decoder), (W{0x0E08}));
}

TEST(KeyDecoder, LocaleCharactersAreOneKeyAndBadBytesStandAlone) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(Words("\xe4\xb8\xad"), (W{KeyWordFor(TermInput{TermKey::Char, U'\u4E2D', 0, false})}));
  for (uint16_t w : Words("\xe4\xb8\xad")) EXPECT_GE(w & 0xFF, 0x80);
  // A cut-short character followed by ASCII: the stray byte, then the letter.
  EXPECT_EQ(Words("\xe4y"), (W{0x00E4, 0x1579}));
  EXPECT_EQ(Words("\xff"), (W{0x00FF}));
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace qbtest
