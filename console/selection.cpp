// The model selection screen: a framed list of printer names, then of the
// chosen printer's modes; choosing a mode names the model file to open.
#include "console/selection.h"

#include <cstring>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "model/gb2312.h"
#include "model/name_field.h"

namespace qb {

namespace {

// Empties the ten slots of the SelectionList.
void ClearList(SelectionState& sel) {
  std::memset(sel.SelectionList, 0, sizeof sel.SelectionList);
  sel.ListCount = 0;
}

// Adds a name unless it is there already or the list is full; an empty name
// equals an empty slot and so is never added.
void OfferName(SelectionState& sel, const char* name) {
  for (auto& slot : sel.SelectionList) {
    if (NameOf(slot) == NameOf(name)) return;
    if (slot[0] == 0) {
      SetName(slot, NameOf(name));
      ++sel.ListCount;
      return;
    }
  }
}

// Screen column of slot i.
uint16_t SlotColumn(int i) {
  return kListColumns[i % 5];
}

// Screen row of slot i.
uint16_t SlotRow(int i) {
  return i < 5 ? 6 : 7;
}

// A frame line: the two corner bytes around 78 fill bytes.
void WriteFrameLine(ConsoleServices& con, char left, char fill, char right) {
  std::string line(80, fill);
  line.front() = left;
  line.back() = right;
  WriteText(con, line);
}

// The printer list: returns SelectionCancelled after Esc, else CatalogueOk.
uint8_t ChoosePrinter(Program& p) {
  DrawSelectionFrame(p, 0);
  ClearList(p.selection);
  for (const CatalogueEntry& e : p.catalogue.entries) OfferName(p.selection, e.printerName);
  int r = PickFromList(p);
  if (r < 0) return SelectionCancelled;
  SetName(p.model.CurrentPrinterName, NameOf(p.selection.SelectionList[r]));
  if (p.rules.hooks.afterPrinterChosen != nullptr) p.rules.hooks.afterPrinterChosen(p);
  return CatalogueOk;
}

// The mode list of CurrentPrinterName: SelectionCancelled, or CatalogueOk
// with r set to the slot chosen or kPickBack.
uint8_t ChooseMode(Program& p, int& r) {
  DrawSelectionFrame(p, 1);
  ClearList(p.selection);
  for (const CatalogueEntry& e : p.catalogue.entries)
    if (NameOf(e.printerName) == NameOf(p.model.CurrentPrinterName))
      OfferName(p.selection, e.modeName);
  r = PickFromList(p);
  if (r == kPickNone) return SelectionCancelled;
  if (r >= 0) SetName(p.model.CurrentModeName, NameOf(p.selection.SelectionList[r]));
  return CatalogueOk;
}

}  // namespace

// One step of the selection: one list shown and one choice made.
uint8_t RunSelection(Program& p, bool firstPass) {
  if (firstPass) {
    uint8_t r =
        BuildCatalogue(p.catalogue, p.platform.files, p.folder, p.rules.files.modelPatterns);
    if (r != CatalogueOk) return r;
  }
  uint8_t result;
  if (p.main.NavLevel == 0) {
    result = ChoosePrinter(p);
  } else {
    int r = 0;
    result = ChooseMode(p, r);
    if (result == CatalogueOk && r == kPickBack) return CatalogueOk;
  }
  if (result == SelectionCancelled) {
    FreeCatalogue(p.catalogue);
    return SelectionCancelled;
  }
  RedrawScreen(p, REDRAW_CLEAR_GRID | REDRAW_HEADER);
  LookUpModelFile(p.catalogue, p.model);
  // The choice is recorded only once its model has loaded.
  if (p.main.NavLevel == 2) p.main.rememberChoice = p.rules.hooks.remembersModel(p);
  return CatalogueOk;
}

// Clears rows 4-24 and draws the title, the frame, the rule and the legend.
void DrawSelectionFrame(Program& p, uint8_t level) {
  ConsoleServices& con = p.con();
  EraseRows(p, kFirstRowBelowHeader, kLastScreenRow);
  WriteText(con, "\x1b[4;2H");
  WriteText(con, Gb(level == 0 ? "选择您需要设置的打印机" : "选择打印机模式。"));
  WriteText(con, "\x1b[5;1H");
  WriteFrameLine(con, '\xC9', '\xCD', '\xBB');
  WriteText(con, "\x1b[6;1H");
  WriteFrameLine(con, '\xBA', ' ', '\xBA');
  WriteText(con, "\x1b[7;1H");
  WriteFrameLine(con, '\xBA', ' ', '\xBA');
  WriteText(con, "\x1b[8;1H");
  WriteFrameLine(con, '\xC8', '\xCD', '\xBC');
  WriteText(con, kFrameColour);
  WriteText(con, "\x1b[21;1H");
  WriteText(con, std::string(80, '\xCD'));
  WriteText(con, "\x1b[22;1H");
  WriteText(con, kTextColour);
  WriteText(con, kKeyColour);
  WriteFormat(con, " %-3s:", Gb("回车"));
  WriteText(con, kTextColour);
  WriteFormat(con, " %-9s", Gb("肯定"));
  WriteText(con, kKeyColour);
  WriteFormat(con, " %-4s:", "ESC");
  WriteText(con, kTextColour);
  WriteFormat(con, " %-9s", Gb("退出"));
  if (level == 1) {
    WriteText(con, kKeyColour);
    WriteFormat(con, "  %-4s:", "F10");
    WriteText(con, kTextColour);
    WriteFormat(con, " %-6s", Gb("前"));
  }
}

// Shows the names, highlights the one chosen before and runs the key loop.
int PickFromList(Program& p) {
  ConsoleServices& con = p.con();
  SelectionState& sel = p.selection;
  ModelState& m = p.model;
  const uint8_t level = p.main.NavLevel;
  bool matched = false;
  for (int i = 0; i < sel.ListCount; ++i) {
    MoveCursor(con, SlotColumn(i), SlotRow(i));
    WriteText(con, NameOf(sel.SelectionList[i]));
    const char* before = level == 0 ? m.CurrentPrinterName : m.CurrentModeName;
    if (NameOf(sel.SelectionList[i]) == NameOf(before) && before[0] != 0) {
      sel.ListSelection = static_cast<uint8_t>(i);
      HighlightListEntry(p);
      matched = true;
      if (level == 0) std::memset(m.CurrentPrinterName, 0, kNameBytes);
      std::memset(m.CurrentModeName, 0, kNameBytes);
    }
  }
  if (!matched) {
    sel.ListSelection = 0;
    HighlightListEntry(p);
  }
  RedrawScreen(p, REDRAW_HEADER);
  for (;;) {
    switch (ReadKey(con)) {
      case key::Esc:
        return kPickNone;
      case key::Enter:
        p.main.NavLevel = static_cast<uint8_t>(p.main.NavLevel + 1);
        return sel.ListSelection;
      case key::F10:
        if (level == 0) {
          Beep(con);
          break;
        }
        p.main.NavLevel = 0;
        return kPickBack;
      case key::Up:
        MoveListSelection(p, -5);
        break;
      case key::Down:
        MoveListSelection(p, 5);
        break;
      case key::Left:
        MoveListSelection(p, -1);
        break;
      case key::Right:
        MoveListSelection(p, 1);
        break;
      default:
        Beep(con);
    }
  }
}

// Moves the highlight when the new index names a filled slot, else beeps.
void MoveListSelection(Program& p, int8_t step) {
  SelectionState& sel = p.selection;
  uint8_t next = static_cast<uint8_t>(sel.ListSelection + step);
  if (next >= sel.ListCount) {
    Beep(p.con());
    return;
  }
  HighlightListEntry(p);
  sel.ListSelection = next;
  HighlightListEntry(p);
}

// Swaps the colours of the 15 cells of the highlighted slot.
void HighlightListEntry(Program& p) {
  int i = p.selection.ListSelection;
  ToggleHighlight(p.con(), SlotColumn(i % 10), SlotRow(i % 10));
}

}  // namespace qb
