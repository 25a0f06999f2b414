// What the subcommands share: the program kind of a file, reading and
// replacing files, and a model file checked before use.
#include <cctype>
#include <cstdio>
#include <string>

#include "model/image_view.h"
#include "model/model_file.h"
#include "model/validate.h"
#include "output/command_stream.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/file_io.h"

namespace qb::tool {

// The extension decides unless --program was given.
ProgramKind KindFor(const Args& a, const std::string& path) {
  if (a.program) return *a.program;
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".STE" ? ProgramKind::Livedsk : ProgramKind::Bootdesk;
}

// Whole file into memory.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::string error;
  if (ReadWholeFile(path, out, error)) return true;
  std::fprintf(stderr, "qbmodel: %s: cannot read: %s\n", path.c_str(), error.c_str());
  return false;
}

// Temporary file beside the target, written, synced and renamed over it.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (ReplaceFileAtomically(path, bytes, error)) return true;
  std::fprintf(stderr, "qbmodel: %s: %s\n", path.c_str(), error.c_str());
  return false;
}

// A model file that breaks a rule is refused before anything walks it. What a
// killed replacement of it left beside it goes first, also when this run then
// changes nothing.
bool ReadValidModel(const std::string& path, ProgramKind kind, std::vector<uint8_t>& image) {
  SweepBeside(path);
  if (!ReadFile(path, image)) return false;
  ImageView view(image.data(), image.size());
  std::vector<ModelProblem> problems;
  if (ValidateModelImage(view, kind, &problems)) return true;
  std::fprintf(stderr, "qbmodel: %s: not a valid model file", path.c_str());
  if (!problems.empty())
    std::fprintf(stderr, " (offset 0x%X: %s)", problems[0].offset, problems[0].what.c_str());
  std::fprintf(stderr, "; run qbmodel check for every problem\n");
  return false;
}

// Collects the pieces the stream builder hands out.
std::vector<uint8_t> StreamOf(std::vector<uint8_t>& image, ProgramKind kind) {
  ImageView view(image.data(), image.size());
  std::vector<uint8_t> stream;
  BuildCommandStream(view, ModeNameOf(view), kind, CountLastItemIndex(view),
                     [&](std::span<const uint8_t> piece) {
                       stream.insert(stream.end(), piece.begin(), piece.end());
                     });
  return stream;
}

}  // namespace qb::tool
