// The settings tool's own navigation rules for the escape-code (CODEX-family) modes.
#include "livedsk/livedsk_rules.h"

#include <cstring>

#include "model/program_kind.h"

namespace qb {

// Skips the mode list for a printer that has an escape-code mode.
bool TakeFirstCodexMode(Program& p) {
  for (const CatalogueEntry& e : p.catalogue.entries) {
    if (std::strncmp(e.printerName, p.model.CurrentPrinterName, 16) != 0) continue;
    std::string_view mode(e.modeName, strnlen(e.modeName, sizeof e.modeName));
    if (!IsCodexFamily(mode)) continue;
    std::memset(p.model.CurrentModeName, 0, sizeof p.model.CurrentModeName);
    std::memcpy(p.model.CurrentModeName, mode.data(), mode.size() < 15 ? mode.size() : 15);
    p.main.NavLevel = static_cast<uint8_t>(p.main.NavLevel + 1);
    return true;
  }
  return false;
}

// Back to the printer list for an escape-code mode, else one level up.
uint8_t LivedskBackLevel(const Program& p) {
  std::string_view mode(p.model.CurrentModeName,
                        strnlen(p.model.CurrentModeName, sizeof p.model.CurrentModeName));
  return IsCodexFamily(mode) ? 0 : static_cast<uint8_t>(p.main.NavLevel - 1);
}

}  // namespace qb
