// Test fixture for grid navigation and the PickList: models described with the
// shared builder,
// a program on the scripted console, a key loop like the settings screen's, and
// helpers that read the highlight and the text back from the fake screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/program.h"
#include "platform/fake/fake_console.h"
#include "tests/support/app_rules.h"
#include "tests/support/mem_files.h"
#include "tests/support/model_builder.h"
#include "tests/support/null_services.h"

namespace qbtest {
using namespace qb;

// An item "Item<n>" (1-based n, id 100 + n) with `count` values "V<n>.<k>"
// linking to the next stored item.
ImageItem PlainItem(int n, int count = 2);
// n plain items linked one after the other (the last one ends the chain).
std::vector<ImageItem> ChainSpecs(int n);
// The model-file image of the items of printer TestPrinter, stored in order
// from 0x144. What the navigation tests leave out is filled in: each item's
// keyword KW and help "Help of <name>", each value's id (its place, from 1)
// and command (a ValueEntry's counted capital, a ListValue's counted ESC and
// letter).
std::vector<uint8_t> BuildModel(std::vector<ImageItem> items, const std::string& mode = "CODEX");

// A console that runs a check before each key is handed out.
class ObservedConsole : public FakeConsole {
 public:
  std::function<void()> beforeKey;
  uint16_t ReadKeyWord() override {
    if (beforeKey) beforeKey();
    return FakeConsole::ReadKeyWord();
  }
};

// A highlighted run of cells: colours swapped, so the background is not black.
struct Highlight {
  int column, row, length;
};

class NavTest : public ::testing::Test {
 protected:
  // The settings screen on the rules given (the app-level stand-in of BOOTDESK
  // unless told otherwise).
  explicit NavTest(const ProgramRules& rules = AppRules(ProgramKind::Bootdesk));

  // Loads the image and draws the settings screen with the cursor on the first item.
  void Load(std::vector<uint8_t> image);
  void Load(const std::vector<ImageItem>& items) { Load(BuildModel(items)); }
  // Runs keys through the settings screen's bindings of arrows, PgUp/PgDn and Enter;
  // the PickList reads its own keys from the same script.
  void Run(std::initializer_list<uint16_t> keys);
  // Every highlighted run on screen rows first..last.
  std::vector<Highlight> Highlights(int first = 4, int last = 17) const;
  // Text of screen row `row` from column `column`, `length` bytes.
  std::string TextAt(int column, int row, int length) const;
  // The cells that differ between two screens ("col,row" list), ignoring those the filter skips.
  static std::string Differences(const TextScreen& a, const TextScreen& b,
                                 const std::function<bool(int, int)>& skip = nullptr);
  Pos CursorItem();
  uint16_t CurrentIndexOfItem(int chainIndex);

  ObservedConsole con;
  qbtest::MemFiles files;
  NoPorts ports;
  Platform platform;
  Program p;
};

// Screen column where the highlight of a GridCursor column starts.
int HighlightColumn(int cursorColumn);

}  // namespace qbtest
