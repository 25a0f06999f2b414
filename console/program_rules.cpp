// The normal mode of the settings screen, the key-table lookup and how what
// is shown for a key is put together along the lookup.
#include "console/program_rules.h"

#include "console/program.h"

namespace qb {

const ScreenMode kCommandMode = {{}};

// The key's binding in a table, or null.
const KeyBinding* FindKeyBinding(KeyTable table, uint16_t key) {
  for (const KeyBinding& b : table)
    if (b.key == key) return &b;
  return nullptr;
}

// The active mode's table, the program's, the shared one.
std::array<KeyTable, 3> KeyLookup(Program& p) {
  return {p.screen.mode->keys, p.rules.keys.own, p.rules.keys.shared()};
}

namespace {

// Fills what `into` leaves empty from `from` (--help reads each table's own lines).
void FillShow(KeyShow& into, const KeyShow& from) {
  if (into.label == nullptr) {
    into.label = from.label;
    into.place = from.place;
  }
  if (into.available == nullptr) into.available = from.available;
  if (into.overlay.text == nullptr) into.overlay = from.overlay;
}

}  // namespace

// The first binding of the key acts; what is shown is filled along the lookup.
ResolvedKey ResolveKey(std::span<const KeyTable> tables, uint16_t key) {
  ResolvedKey r;
  for (KeyTable table : tables) {
    const KeyBinding* b = FindKeyBinding(table, key);
    if (b == nullptr) continue;
    if (r.binding == nullptr) {
      r.binding = b;
      r.show = b->show;
    } else {
      FillShow(r.show, b->show);
    }
  }
  return r;
}

// Bound, with an action, and available now.
bool IsShownNow(Program& p, const ResolvedKey& k) {
  if (k.binding == nullptr || k.binding->action == nullptr) return false;
  return k.show.available == nullptr || k.show.available(p);
}

}  // namespace qb
