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
#include "tools/qbmodel/compile.h"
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

namespace {

// True for bytes that read as text: no NUL and no control byte besides tab,
// line feed and carriage return.
bool IsText(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes)
    if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) return false;
  return !bytes.empty();
}

}  // namespace

std::string TextInPlaceOfModel(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (!IsText(bytes)) return "";
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (IsModelSourceText(view))
    return path + ": a model source, not a model file: build it with 'qbmodel build " + path +
           " OUTPUT', or check it without writing with 'qbmodel build --check " + path + "'";
  return path +
         ": a text file, not a model file (model files are binary: a model source is built "
         "into one with 'qbmodel build SOURCE OUTPUT')";
}

// A model file that breaks a rule is refused before anything walks it.
bool ReadValidModel(const std::string& path, ProgramKind kind, std::vector<uint8_t>& image) {
  std::string error;
  if (LoadValidModel(path, kind, image, error)) return true;
  std::fprintf(stderr, "qbmodel: %s\n", error.c_str());
  return false;
}

// The same check, with the problem given back in words. What a killed
// replacement of the file left beside it goes first, also when this run then
// changes nothing.
bool LoadValidModel(const std::string& path, ProgramKind kind, std::vector<uint8_t>& image,
                    std::string& error) {
  SweepBeside(path);
  if (!ReadWholeFile(path, image, error)) {
    error = path + ": cannot read: " + error;
    return false;
  }
  ImageView view(image.data(), image.size());
  std::vector<ModelProblem> problems;
  if (ValidateModelImage(view, kind, &problems)) return true;
  if (error = TextInPlaceOfModel(path, image); !error.empty()) return false;
  error = path + ": not a valid model file";
  if (!problems.empty()) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "0x%X", problems[0].offset);
    error += std::string(" (offset ") + offset + ": " + problems[0].what + ")";
  }
  error += "; run qbmodel check for every problem";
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
