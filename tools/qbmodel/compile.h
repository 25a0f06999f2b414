// Compiling a model source (UTF-8 TOML) into the bytes of a model file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/program_kind.h"

namespace qb {

// Compiles source text into a model-file image. sourcePath names the source in
// messages ("file:line: what") and is the folder pattern files are read from.
// A source's own `program` key takes the place of kind; *builtFor (when
// given) is the program the commands were laid out for.
// False, with every problem found appended to errors, when it cannot be built.
bool CompileModelSource(std::string_view text, const std::string& sourcePath, ProgramKind kind,
                        std::vector<uint8_t>& image, std::vector<std::string>& errors,
                        ProgramKind* builtFor = nullptr);

// True when the text is a model source as the compiler reads it (whether or
// not it then builds): accepted characters, TOML that parses, and at least
// one of the keys a source holds at its top level.
bool IsModelSourceText(std::string_view text);

}  // namespace qb
