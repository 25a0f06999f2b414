// The key legend of rows 23 and 24. Each key's name, text and place come
// from its binding; a legend row is one or more yellow runs of key names and
// colons, each written as one text, followed by the white texts written at
// their columns over the runs' blanks.
#include "console/legend.h"

#include <algorithm>
#include <string>

#include "console/colours.h"
#include "console/grid_geometry.h"
#include "console/terminal.h"
#include "model/gb2312.h"
#include "model/model_file.h"

namespace qb {

namespace {

constexpr uint16_t kFirstLegendRow = 23;
constexpr uint16_t kLastLegendRow = 24;
constexpr int kPickPageKeysValues = 14;  // the list shows its page keys from this many values

// The PickList shows its page keys for an item of 14 values or more.
bool PickHasPages(Program& p) {
  Pos item = p.screen.CurrentItem;
  return item != kNone && ValueCountOf(p.image(), item) >= kPickPageKeysValues;
}

const KeyBinding kPickListKeys[] = {
    {key::Enter, nullptr, {.label = "选择条目", .place = {23, 1, 5, 6}}},
    {key::Esc, nullptr, {.label = "条目", .place = {23, 29, 33, 34}, .help = {"Esc", "close it"}}},
    {key::PgUp,
     nullptr,
     {.label = "后", .place = {23, 46, 49, 51, true}, .available = PickHasPages}},
    {key::PgDn, nullptr, {.label = "前", .place = {23, 65, 68, 70}, .available = PickHasPages}},
};

// Blanks that bring a run from column `at` to column `to` (none when it is there).
void PadTo(std::string& run, uint16_t& at, uint16_t to) {
  uint16_t reached = std::max(at, to);
  run.append(reached - at, ' ');
  at = reached;
}

// Draws the run of entries [first, last) on its row: the cursor move (none
// at the start of row 23, where the cleared rows leave it), the yellow names
// and colons, then the white texts.
void DrawRun(ConsoleServices& con, const LegendEntry* first, const LegendEntry* last,
             uint16_t start) {
  uint16_t row = first->show.place.row;
  if (row != kFirstLegendRow || start != 1) MoveCursor(con, start, row);
  std::string run;
  uint16_t at = start;
  for (const LegendEntry* e = first; e != last; ++e) {
    const char* name = Gb(LegendKeyName(e->key));
    PadTo(run, at, e->show.place.keyColumn);
    run += name;
    at = static_cast<uint16_t>(at + std::char_traits<char>::length(name));
    PadTo(run, at, e->show.place.colonColumn);
    run += ':';
    ++at;
  }
  WriteText(con, kKeyColour);
  WriteText(con, run);
  WriteText(con, kTextColour);
  for (const LegendEntry* e = first; e != last; ++e) {
    MoveCursor(con, e->show.place.textColumn, row);
    WriteText(con, Gb(e->show.label));
  }
}

// The legend of the active mode.
void DrawModeLegend(Program& p) {
  DrawLegendEntries(p.con(), ActiveKeys(p));
}

// The legend while the PickList is open.
void DrawPickLegend(Program& p) {
  std::vector<LegendEntry> entries;
  for (const KeyBinding& b : kPickListKeys)
    if (b.show.available == nullptr || b.show.available(p)) entries.push_back({b.key, b.show});
  DrawLegendEntries(p.con(), entries);
}

}  // namespace

// The names the legends give the keys.
const char* LegendKeyName(uint16_t key) {
  static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5",
                                              "F6", "F7", "F8", "F9", "F10"};
  static char printable[0x7F - 0x20][2];
  if (key >= key::F1 && key <= key::F10 && (key & 0xFF) == 0)
    return kFunctionKeys[(key - key::F1) >> 8];
  switch (key) {
    case key::Enter:
      return "回车";
    case key::Esc:
      return "ESC";
    case key::PgUp:
      return "上";
    case key::PgDn:
      return "下";
    case key::Up:
      return "↑";
    case key::Down:
      return "↓";
    case key::Left:
      return "←";
    case key::Right:
      return "→";
  }
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  if (ch <= 0x20 || ch >= 0x7F) return "";
  char* name = printable[ch - 0x20];
  name[0] = static_cast<char>(ch);
  return name;
}

// Erases both legend rows and leaves the cursor at the start of row 23.
void ClearLegendRows(ConsoleServices& con) {
  WriteText(con, "\x1b[23;1H\x1b[K\x1b[24;1H\x1b[K\x1b[23;1H");
}

// Row by row and column by column; a run ends where the next entry starts its own.
void DrawLegendEntries(ConsoleServices& con, std::vector<LegendEntry> entries) {
  std::erase_if(entries, [](const LegendEntry& e) {
    return e.show.label == nullptr || e.show.place.row < kFirstLegendRow ||
           e.show.place.row > kLastLegendRow;
  });
  std::sort(entries.begin(), entries.end(), [](const LegendEntry& a, const LegendEntry& b) {
    if (a.show.place.row != b.show.place.row) return a.show.place.row < b.show.place.row;
    return a.show.place.keyColumn < b.show.place.keyColumn;
  });
  const LegendEntry* end = entries.data() + entries.size();
  for (const LegendEntry* first = entries.data(); first != end;) {
    const LegendEntry* last = first + 1;
    while (last != end && last->show.place.row == first->show.place.row && !last->show.place.ownRun)
      ++last;
    // A run of its own starts at its key; the first run of a row at column 1.
    uint16_t start = first->show.place.ownRun ? first->show.place.keyColumn : 1;
    DrawRun(con, first, last, start);
    first = last;
  }
}

// Each key once, at the binding that acts for it (later ones of the key stand behind it).
std::vector<LegendEntry> ActiveKeys(Program& p) {
  std::array<KeyTable, 3> tables = KeyLookup(p);
  std::vector<LegendEntry> keys;
  for (KeyTable table : tables) {
    for (const KeyBinding& b : table) {
      ResolvedKey k = ResolveKey(tables, b.key);
      if (k.binding == &b && IsShownNow(p, k)) keys.push_back({b.key, k.show});
    }
  }
  return keys;
}

// The PickList's keys.
KeyTable PickListKeys() {
  return kPickListKeys;
}

// The list turns the cursor column odd while it is open.
bool PickListOpen(const Program& p) {
  return (p.screen.cursor.column & 1) != 0;
}

// Clears both rows, then the one legend that applies.
void DrawLegend(Program& p) {
  ClearLegendRows(p.con());
  if (PickListOpen(p))
    DrawPickLegend(p);
  else
    DrawModeLegend(p);
}

}  // namespace qb
