// Which of the two programs is running, and the mode-name tests that depend on it.
#pragma once

#include <cstdint>
#include <string_view>

namespace qb {

enum class ProgramKind : uint8_t { Bootdesk, Livedsk };

// True for "CODEX", "CODEX2" and "CODEX-K" (exact, case included).
inline bool IsCodexFamily(std::string_view modeName) {
  return modeName == "CODEX" || modeName == "CODEX2" || modeName == "CODEX-K";
}

// True when a file of this mode keeps its commands in counted form (escape-code mode).
inline bool IsEscapeCodeMode(std::string_view modeName, ProgramKind kind) {
  return IsCodexFamily(modeName) || (kind == ProgramKind::Bootdesk && modeName == "Gap setting");
}

}  // namespace qb
