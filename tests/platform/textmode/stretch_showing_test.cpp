// How the console stand-in shows a stretch of high bytes written together:
// the parser decides it byte by byte, re-deciding only the bytes whose
// showing can still change, and must end where deciding the whole stretch at
// once ends, after every byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/textmode/ansi_parser.h"
#include "platform/textmode/cell_pairing.h"
#include "platform/textmode/text_screen.h"

namespace qbtest {
using namespace qb;
namespace {

// Box bytes, GB2312 leads and trails, and trails that are no lead.
constexpr uint8_t kAlphabet[] = {0xCD, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC,
                                 0xB0, 0xA1, 0xD6, 0xE8, 0xF8, 0xFE};

// The showing of every cell of a stretch written from (x, y), decided at once.
std::vector<uint8_t> DecidedAtOnce(const std::vector<uint8_t>& bytes, int x) {
  std::vector<uint8_t> adjacent(bytes.size()), show(bytes.size());
  for (size_t i = 0; i + 1 < bytes.size(); ++i) adjacent[i] = (x + i + 1) % kScreenColumns != 0;
  if (!bytes.empty()) adjacent.back() = 0;
  ClassifyStretch(bytes.data(), adjacent.data(), bytes.size(), show.data());
  return show;
}

TEST(StretchShowing, ByteByByteEqualsTheWholeStretchDecidedAtOnce) {
  std::mt19937 random(20261223);
  for (int trial = 0; trial < 300; ++trial) {
    TextScreen screen;
    AnsiParser parser(screen);
    int x0 = static_cast<int>(random() % kScreenColumns);
    std::string place = "\x1b[1;" + std::to_string(x0 + 1) + "H";
    parser.Write(reinterpret_cast<const uint8_t*>(place.data()), place.size());
    std::vector<uint8_t> bytes;
    size_t length = 1 + random() % 240;
    for (size_t i = 0; i < length; ++i) {
      uint8_t b = kAlphabet[random() % sizeof kAlphabet];
      bytes.push_back(b);
      parser.Write(&b, 1);
      std::vector<uint8_t> want = DecidedAtOnce(bytes, x0);
      for (size_t k = 0; k < bytes.size(); ++k) {
        int cell = x0 + static_cast<int>(k);
        ASSERT_EQ(screen.At(cell % kScreenColumns, cell / kScreenColumns).show, want[k])
            << "trial " << trial << ", byte " << k << " of " << bytes.size();
      }
    }
  }
}

TEST(StretchShowing, LongStretchesKeepTheirShowingPastTheCut) {
  TextScreen screen;
  AnsiParser parser(screen);
  std::vector<uint8_t> line(700, 0xCD);  // a separator longer than the stretch
  parser.Write(line.data(), line.size());
  for (int i = 0; i < 700; ++i)
    EXPECT_EQ(screen.At(i % kScreenColumns, i / kScreenColumns).show, kShowBox) << i;
  TextScreen text;
  AnsiParser chinese(text);
  std::vector<uint8_t> pairs;
  for (int i = 0; i < 350; ++i) pairs.insert(pairs.end(), {0xD6, 0xD0});
  chinese.Write(pairs.data(), pairs.size());
  for (int i = 0; i < 700; ++i)
    EXPECT_EQ(text.At(i % kScreenColumns, i / kScreenColumns).show,
              i % 2 == 0 ? kShowLead : kShowTrail)
        << i;
}

// A long stretch of characters and separators mixed: past the cut, the bytes
// kept must be the stretch's later ones, in order.
TEST(StretchShowing, MixedStretchPastTheCutKeepsItsBytesInOrder) {
  TextScreen screen;
  AnsiParser parser(screen);
  // Ten bytes a block, so that blocks fill rows but the cut falls inside one.
  const uint8_t block[] = {0xD6, 0xD0, 0xCD, 0xCD, 0xCD, 0xCD, 0xCE, 0xC4, 0xB0, 0xA1};
  const uint8_t shows[] = {kShowLead, kShowTrail, kShowBox,   kShowBox,  kShowBox,
                           kShowBox,  kShowLead,  kShowTrail, kShowLead, kShowTrail};
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 80; ++i) bytes.insert(bytes.end(), block, block + sizeof block);
  parser.Write(bytes.data(), bytes.size());
  for (int i = 0; i < 800; ++i)
    EXPECT_EQ(screen.At(i % kScreenColumns, i / kScreenColumns).show, shows[i % 10]) << i;
}

// A random stream of text, GB2312 characters (box bytes among them), line
// ends, cursor moves and erasures, over what earlier streams left; now and
// then a run of characters longer than a stretch is kept.
std::string RandomStream(std::mt19937& random) {
  static const char* const kPieces[] = {
      "\xD6\xD0", "\xC9\xE8",   "\xCE\xC4", "\xB0\xA1", "\xCD\xCD\xCD\xCD",
      "\xC9",     "\xBA",       "\xF8",     "\xA1",     "ab",
      " 2 ",      "\r\n",       "\x1b[K",   "\x1b[2J",  "\x1b[7m",
      "\x1b[0m",  "\x1b[1;31m", "\t",       "\b",       "\x07"};
  std::string out;
  int pieces = 1 + static_cast<int>(random() % 60);
  for (int i = 0; i < pieces; ++i) {
    if (random() % 40 == 0) {
      // Longer than a stretch is kept: past its cut, a character at a time.
      // Characters, lone box bytes and box runs, so that the cut can fall
      // inside a run and leave too few of its bytes to be one.
      for (int n = 200 + static_cast<int>(random() % 200); n > 0; --n) {
        int kind = static_cast<int>(random() % 12);
        out += kind == 0 ? std::string(4 + random() % 3, '\xCD') : kind == 1 ? "\xCD" : "\xD6\xD0";
      }
    } else if (random() % 8 == 0) {
      out += "\x1b[" + std::to_string(1 + random() % 25) + ";" + std::to_string(1 + random() % 80) +
             "H";
    } else {
      out += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    }
  }
  return out;
}

// The parser takes a piece of the stream as a whole where it can (a
// character at a time, say); the screen must end as it does when the same
// bytes come one by one: every cell, how it is shown, the cursor, the
// attribute and the cells marked for the next paint.
TEST(StretchShowing, AStreamWrittenWholeShowsAsWrittenByteByByte) {
  std::mt19937 random(20261224);
  TextScreen whole, single;
  AnsiParser wholeParser(whole), singleParser(single);
  for (int trial = 0; trial < 400; ++trial) {
    std::string stream = RandomStream(random);
    whole.ClearDirty();
    single.ClearDirty();
    wholeParser.Write(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
    for (char c : stream) {
      uint8_t b = static_cast<uint8_t>(c);
      singleParser.Write(&b, 1);
    }
    for (int y = 0; y < kScreenRows; ++y) {
      for (int x = 0; x < kScreenColumns; ++x)
        ASSERT_EQ(whole.At(x, y), single.At(x, y)) << "trial " << trial << " at " << x << "," << y
                                                   << ": " << testing::PrintToString(stream);
      ASSERT_EQ(whole.DirtyFirst(y), single.DirtyFirst(y)) << "trial " << trial << " row " << y;
      ASSERT_EQ(whole.DirtyLast(y), single.DirtyLast(y)) << "trial " << trial << " row " << y;
    }
    ASSERT_EQ(whole.cursorX, single.cursorX) << trial;
    ASSERT_EQ(whole.cursorY, single.cursorY) << trial;
    ASSERT_EQ(whole.attr, single.attr) << trial;
  }
}

}  // namespace
}  // namespace qbtest
