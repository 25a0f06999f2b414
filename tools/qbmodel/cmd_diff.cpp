// qbmodel diff: the items whose current values differ between two model
// files of one printer and mode, or between a model file and a profile (the
// values the profile would give it); status 0 the same, 1 different, 2 trouble.
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "model/gb2312.h"
#include "model/image_view.h"
#include "model/model_file.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/json_out.h"
#include "tools/qbmodel/profile.h"
#include "tools/qbmodel/send_report.h"
#include "tools/qbmodel/settings_diff.h"

namespace qb::tool {

namespace {

// The status when the comparison could not be made.
constexpr int kTrouble = 2;

// True for a file named *.toml (any case): a profile.
bool IsProfileName(const std::string& path) {
  std::string ext = path.size() >= 5 ? path.substr(path.size() - 5) : "";
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".toml";
}

// diff --json: both names, the printer and mode, and each difference.
std::string DiffJson(const Args& a, std::vector<uint8_t>& image,
                     const std::vector<ValueDifference>& diffs) {
  JsonWriter j;
  j.Open('{').Text("a", a.files[0]).Text("b", a.files[1]);
  PrinterJson(j, image);
  j.Bool("same", diffs.empty()).Open('[', "differences");
  auto side = [&](const char* key, const std::optional<std::string>& v) {
    if (v)
      j.Text(key, Gb2312ToUtf8(*v));
    else
      j.Null(key);
  };
  for (const ValueDifference& d : diffs) {
    j.Open('{').Text("item", Gb2312ToUtf8(d.item));
    side("a", d.a);
    side("b", d.b);
    j.Close();
  }
  return j.Close().Close().Done();
}

// Both sides as images: two model files, or a model file and what a profile makes of it.
bool LoadSides(const Args& a, std::vector<uint8_t> sides[2], std::string& error) {
  bool profile[2] = {IsProfileName(a.files[0]), IsProfileName(a.files[1])};
  if (profile[0] && profile[1]) {
    error = "diff compares two model files, or a model file and a profile, not two profiles";
    return false;
  }
  for (int i = 0; i < 2; ++i)
    if (!profile[i] && !LoadValidModel(a.files[i], KindFor(a, a.files[i]), sides[i], error))
      return false;
  for (int i = 0; i < 2; ++i) {
    if (!profile[i]) continue;
    Profile p;
    sides[i] = sides[1 - i];
    ImageView v(sides[i].data(), sides[i].size());
    if (!LoadProfile(a.files[i], p, error) || !ApplyProfile(v, p, a.files[i], error)) return false;
  }
  ImageView va(sides[0].data(), sides[0].size()), vb(sides[1].data(), sides[1].size());
  if (SamePrinterAndMode(va, vb)) return true;
  error = a.files[0] + " is for printer '" + Gb2312ToUtf8(PrinterNameOf(va)) + "' in mode '" +
          Gb2312ToUtf8(ModeNameOf(va)) + "', " + a.files[1] + " for printer '" +
          Gb2312ToUtf8(PrinterNameOf(vb)) + "' in mode '" + Gb2312ToUtf8(ModeNameOf(vb)) + "'";
  return false;
}

}  // namespace

// One line (or JSON member) per item whose values differ.
int DiffCommand(const Args& a) {
  std::vector<uint8_t> sides[2];
  std::string error;
  if (!LoadSides(a, sides, error)) {
    std::fprintf(stderr, "qbmodel: %s\n", error.c_str());
    return kTrouble;
  }
  ImageView va(sides[0].data(), sides[0].size()), vb(sides[1].data(), sides[1].size());
  std::vector<ValueDifference> diffs = CompareSettings(va, vb);
  if (a.json) {
    std::fputs(DiffJson(a, sides[0], diffs).c_str(), stdout);
  } else {
    for (const ValueDifference& d : diffs) std::printf("%s\n", DifferenceLine(d).c_str());
  }
  if (std::fflush(stdout) != 0) return kTrouble;
  return diffs.empty() ? kOk : kFailed;
}

}  // namespace qb::tool
