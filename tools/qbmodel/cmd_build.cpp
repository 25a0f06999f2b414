// qbmodel build and dump, and the file access all subcommands share.
#include <cctype>
#include <cstdio>
#include <string>

#include "model/image_view.h"
#include "model/validate.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/compile.h"
#include "tools/qbmodel/dump.h"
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

// Warns about every rule the built file breaks; such a file is still written,
// since sources dumped from odd files must build back to the same bytes.
void WarnAboutRules(const std::string& path, std::vector<uint8_t>& image, ProgramKind kind) {
  std::vector<ModelProblem> problems;
  ImageView view(image.data(), image.size());
  if (ValidateModelImage(view, kind, &problems)) return;
  for (const ModelProblem& p : problems)
    std::fprintf(stderr, "qbmodel: warning: %s: offset 0x%X: %s\n", path.c_str(), p.offset,
                 p.what.c_str());
}

// Source to model file; every problem found is printed.
int BuildCommand(const Args& a) {
  std::vector<uint8_t> text, image;
  if (!ReadFile(a.files[0], text)) return kFailed;
  std::vector<std::string> errors;
  std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
  if (!CompileModelSource(source, a.files[0], KindFor(a, a.files[1]), image, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return kFailed;
  }
  WarnAboutRules(a.files[1], image, KindFor(a, a.files[1]));
  return WriteFileAtomically(a.files[1], image) ? kOk : kFailed;
}

// Model file to source on stdout.
int DumpCommand(const Args& a) {
  std::vector<uint8_t> image;
  if (!ReadFile(a.files[0], image)) return kFailed;
  std::string text = DumpModelSource(image, KindFor(a, a.files[0]));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace qb::tool
