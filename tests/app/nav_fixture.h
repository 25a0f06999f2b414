// Test fixture for grid navigation and the PickList: model images built in code,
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
#include "tests/support/mem_files.h"
#include "tests/support/model_builder.h"
#include "tests/support/null_services.h"

namespace qbtest {
using namespace qb;

// Where a value's nextLink points: the item stored right after this one, or
// 0xFFFF (the chain ends here).
using qbtest::kLinkEnd;
using qbtest::kLinkNextStored;

struct ValueSpec {
  std::string name;
  int next = kLinkNextStored;  // a stored item index, or one of the two above
};

struct ItemSpec {
  uint16_t id = 0;
  std::string name;
  uint8_t flags = 0;
  std::vector<ValueSpec> values;
  uint16_t current = 0;
};

// An item "Item<n>" (1-based n) with `count` values "V<n>.<k>" linking to the next stored item.
ItemSpec PlainItem(int n, int count = 2);
// n plain items linked one after the other (the last one ends the chain).
std::vector<ItemSpec> ChainSpecs(int n);
// The model-file image of the items, stored in order from 0x144.
std::vector<uint8_t> BuildModel(const std::vector<ItemSpec>& items,
                                const std::string& mode = "CODEX");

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
  NavTest();

  // Loads the image and draws the settings screen with the cursor on the first item.
  void Load(std::vector<uint8_t> image);
  void Load(const std::vector<ItemSpec>& items) { Load(BuildModel(items)); }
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
