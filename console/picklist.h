// The PickList: the pop-up list of an item's values opened with Enter.
#pragma once

#include "console/program.h"

namespace qb {

// Opens the list for the item under the cursor; returns after Enter or Esc closed it.
void RunPickList(Program& p);

}  // namespace qb
