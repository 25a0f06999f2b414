// Facts of the file format that depend on the program whose files they are:
// the model-file names and which mode names take the escape-code form.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qb {

enum class ProgramKind : uint8_t { Bootdesk, Livedsk };

// The names each program's model files have, in Catalogue order.
inline constexpr const char* kBootdeskModelPatterns[] = {"*.STA", "*.GAP"};
inline constexpr const char* kLivedskModelPatterns[] = {"*.STE"};

// The model-file patterns of the program of this kind.
inline std::span<const char* const> ModelFilePatterns(ProgramKind kind) {
  if (kind == ProgramKind::Bootdesk) return kBootdeskModelPatterns;
  return kLivedskModelPatterns;
}

// BOOTDESK's mode name of the gap-setting models. Two facts read it and
// compare differently on purpose: what a file is (its stream's form, and
// whether the choice is remembered) follows the exact bytes of its mode
// name, as the other mode names do; whether the settings screen runs in gap
// mode ignores ASCII letter case, so that "GAP SETTING" gets gap mode's keys
// while its stream keeps the job-language form.
inline constexpr std::string_view kGapSettingModeName = "Gap setting";

// True for "CODEX", "CODEX2" and "CODEX-K" (exact, case included).
inline bool IsCodexFamily(std::string_view modeName) {
  return modeName == "CODEX" || modeName == "CODEX2" || modeName == "CODEX-K";
}

// True when a file of this mode keeps its commands in counted form (escape-code mode).
inline bool IsEscapeCodeMode(std::string_view modeName, ProgramKind kind) {
  return IsCodexFamily(modeName) ||
         (kind == ProgramKind::Bootdesk && modeName == kGapSettingModeName);
}

}  // namespace qb
