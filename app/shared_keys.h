// The keys of the settings screen that both programs share: the grid keys,
// Enter, F1 (send), F3 (reset), F4, F2 (quit), F10 (back) and "?" (the key overlay).
#pragma once

#include "console/program.h"

namespace qb {

// The shared key table, looked up after the mode's and the program's.
KeyTable SharedKeys();
// F2: asks message 5; yes sets the leave and quit flags.
void QuitPrompt(Program& p);
// F10: asks message 10 when settings changed; true when the screen was left.
bool BackOperation(Program& p);
// F4: the next interface of the cycle, shown in the header.
void ChangeInterface(Program& p);

}  // namespace qb
