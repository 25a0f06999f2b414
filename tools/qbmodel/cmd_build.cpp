// qbmodel build and dump: sources to model files and back.
#include <cstdio>
#include <string>

#include "model/image_view.h"
#include "model/validate.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/compile.h"
#include "tools/qbmodel/dump.h"

namespace qb::tool {

namespace {

// Lowercase name of a program, as sources and --program spell it.
const char* ProgramName(ProgramKind kind) {
  return kind == ProgramKind::Bootdesk ? "bootdesk" : "livedsk";
}

// Lists every rule the built image breaks, as errors or (with --force) warnings;
// true when there is none.
bool ReportRules(const std::string& path, std::vector<uint8_t>& image, ProgramKind kind,
                 bool force) {
  std::vector<ModelProblem> problems;
  ImageView view(image.data(), image.size());
  if (ValidateModelImage(view, kind, &problems)) return true;
  for (const ModelProblem& p : problems)
    std::fprintf(stderr, "qbmodel: %s%s: offset 0x%X: %s\n", force ? "warning: " : "", path.c_str(),
                 p.offset, p.what.c_str());
  if (!force)
    std::fprintf(stderr,
                 "qbmodel: %s: not written, since it breaks the rules above "
                 "(--force writes it anyway)\n",
                 path.c_str());
  return false;
}

// build --check: the rules of the image built from the source, nothing written.
int ReportCheck(const std::string& sourcePath, std::vector<uint8_t>& image, ProgramKind kind) {
  std::vector<ModelProblem> problems;
  ImageView view(image.data(), image.size());
  if (!ValidateModelImage(view, kind, &problems)) {
    for (const ModelProblem& p : problems)
      std::fprintf(stderr, "qbmodel: %s: the built file at offset 0x%X: %s\n", sourcePath.c_str(),
                   p.offset, p.what.c_str());
    std::fprintf(stderr, "qbmodel: %s: builds a file that breaks the rules above\n",
                 sourcePath.c_str());
    return kFailed;
  }
  std::printf("%s: ok (builds a %s model file of %zu bytes; nothing written)\n", sourcePath.c_str(),
              ProgramName(kind), image.size());
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace

// Source to model file; every problem found is printed. A file that breaks a
// rule is written only with --force (sources dumped from odd files need it to
// build back to the same bytes). With --check the source is built and checked, and nothing is
// written.
int BuildCommand(const Args& a) {
  const std::string& sourcePath = a.files[0];
  const std::string outPath = a.checkOnly ? std::string() : a.files[1];
  std::vector<uint8_t> text, image;
  if (!ReadFile(sourcePath, text)) return kFailed;
  std::vector<std::string> errors;
  std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
  ProgramKind builtFor = KindFor(a, outPath);
  if (!CompileModelSource(source, sourcePath, builtFor, image, errors, &builtFor)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return kFailed;
  }
  if (a.program && *a.program != builtFor) {
    std::fprintf(stderr, "qbmodel: %s: the source is for %s (program = \"%s\"), not %s\n",
                 sourcePath.c_str(), ProgramName(builtFor), ProgramName(builtFor),
                 ProgramName(*a.program));
    return kFailed;
  }
  if (a.checkOnly) return ReportCheck(sourcePath, image, builtFor);
  if (!ReportRules(outPath, image, builtFor, a.force) && !a.force) return kFailed;
  if (KindFor(a, outPath) != builtFor)
    std::fprintf(stderr,
                 "qbmodel: warning: %s: built for %s, but a file of this name is read by %s\n",
                 outPath.c_str(), ProgramName(builtFor), ProgramName(KindFor(a, outPath)));
  return WriteFileAtomically(outPath, image) ? kOk : kFailed;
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
