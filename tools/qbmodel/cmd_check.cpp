// qbmodel check: every rule each file breaks, with its byte offset, warnings
// about what will surprise on screen, and a summary line. A source or other
// text file given in place of a model file is named as such, with the command
// that builds or checks a source.
#include <cctype>
#include <cstdio>
#include <map>

#include "model/image_view.h"
#include "model/validate.h"
#include "tools/qbmodel/check_warnings.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/compile.h"

namespace qb::tool {

namespace {

// Problems of one kind listed before the rest are counted only.
constexpr size_t kShownPerKind = 5;

// The kind of a problem: its text with the numbers taken out.
std::string KindOf(const std::string& what) {
  std::string kind;
  for (char c : what)
    if (!std::isdigit(static_cast<unsigned char>(c))) kind += c;
  return kind;
}

// Prints the problems, at most kShownPerKind of each kind, then a count of the rest.
void PrintProblems(const std::string& path, const std::vector<ModelProblem>& problems) {
  std::map<std::string, size_t> seen;
  std::map<std::string, std::string> firstOfKind;
  for (const ModelProblem& p : problems) {
    std::string kind = KindOf(p.what);
    if (++seen[kind] == 1) firstOfKind[kind] = p.what;
    if (seen[kind] <= kShownPerKind)
      std::printf("%s: offset 0x%X: %s\n", path.c_str(), p.offset, p.what.c_str());
  }
  for (const auto& [kind, count] : seen)
    if (count > kShownPerKind)
      std::printf("%s: ... and %zu more like \"%s\"\n", path.c_str(), count - kShownPerKind,
                  firstOfKind[kind].c_str());
}

// Prints "FILE: warning: [offset 0x..: ]what" for each warning.
void PrintWarnings(const std::string& path, const std::vector<Warning>& warnings) {
  for (const Warning& w : warnings) {
    if (w.hasOffset)
      std::printf("%s: warning: offset 0x%X: %s\n", path.c_str(), w.offset, w.what.c_str());
    else
      std::printf("%s: warning: %s\n", path.c_str(), w.what.c_str());
  }
}

}  // namespace

// "FILE: ok" or the broken rules of each file; warnings never fail a check.
int CheckCommand(const Args& a) {
  size_t ok = 0, broken = 0, unreadable = 0, text = 0, problemCount = 0, warningCount = 0;
  for (const std::string& path : a.files) {
    std::vector<uint8_t> image;
    if (!ReadFile(path, image)) {
      ++unreadable;
      continue;
    }
    std::vector<ModelProblem> problems;
    ImageView view(image.data(), image.size());
    bool valid = ValidateModelImage(view, KindFor(a, path), &problems);
    if (std::string told = TextInPlaceOfModel(path, image); !valid && !told.empty()) {
      ++text;
      std::printf("%s\n", told.c_str());
      continue;
    }
    if (!valid) {
      ++broken;
      problemCount += problems.empty() ? 1 : problems.size();
      PrintProblems(path, problems);
      if (problems.empty()) std::printf("%s: breaks a rule of the format\n", path.c_str());
      continue;
    }
    ++ok;
    std::vector<Warning> warnings = ScreenWarnings(path, image, KindFor(a, path));
    warningCount += warnings.size();
    PrintWarnings(path, warnings);
    std::printf("%s: ok\n", path.c_str());
  }
  std::printf("%zu file%s checked: %zu ok, %zu breaking rules (%zu problem%s), %zu unreadable",
              a.files.size(), a.files.size() == 1 ? "" : "s", ok, broken, problemCount,
              problemCount == 1 ? "" : "s", unreadable);
  if (text != 0) std::printf(", %zu text file%s", text, text == 1 ? "" : "s");
  std::printf("; %zu warning%s\n", warningCount, warningCount == 1 ? "" : "s");
  std::fflush(stdout);
  return broken + unreadable + text == 0 ? kOk : kFailed;
}

}  // namespace qb::tool
