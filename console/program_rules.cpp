// The normal mode of the settings screen and the key-table lookup.
#include "console/program_rules.h"

#include "console/screen.h"

namespace qb {

const ScreenMode kCommandMode = {{}, REDRAW_LEGEND, nullptr};

// The key's binding in a table, or null.
const KeyBinding* FindKeyBinding(KeyTable table, uint16_t key) {
  for (const KeyBinding& b : table)
    if (b.key == key) return &b;
  return nullptr;
}

}  // namespace qb
