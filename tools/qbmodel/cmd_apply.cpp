// qbmodel apply, the F1 of scripts: the wanted values set as set sets them
// (a profile first, then the assignments), the stream sent to every port when
// they differ from the stored ones, and the model file saved only when every
// port received the stream whole.
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "model/gb2312.h"
#include "model/image_view.h"
#include "model/model_file.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/file_io.h"
#include "tools/qbmodel/json_out.h"
#include "tools/qbmodel/profile.h"
#include "tools/qbmodel/send_report.h"
#include "tools/qbmodel/settings_diff.h"
#include "tools/qbmodel/settings_edit.h"

namespace qb::tool {

namespace {

// How a run ended, as the report and the JSON name it.
enum class ApplyResult { Unchanged, WouldApply, Applied, Failed };

const char* ResultName(ApplyResult r) {
  switch (r) {
    case ApplyResult::Unchanged:
      return "unchanged";
    case ApplyResult::WouldApply:
      return "would apply";
    case ApplyResult::Applied:
      return "applied";
    default:
      return "failed";
  }
}

// Everything one run found and did.
struct ApplyRun {
  std::vector<ValueDifference> changes;
  bool changed = false;  // the current values differ from the stored ones
  bool sent = false;     // every port received the stream
  bool saved = false;
  size_t bytes = 0;
  std::vector<PortOutcome> ports;
  ApplyResult result = ApplyResult::Unchanged;
  std::string error;  // why it failed
};

// The model file as it was read: which file, and its bytes.
struct Loaded {
  std::vector<uint8_t> bytes;
  dev_t device = 0;
  ino_t inode = 0;
};

// Which file path leads to now; false when none.
bool Identify(const std::string& path, Loaded& l) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  l.device = st.st_dev;
  l.inode = st.st_ino;
  return true;
}

// Why the file may not be replaced now: path leads elsewhere, or another run
// changed it while the stream was being sent; empty when it is as read.
std::string ChangedMeanwhile(const std::string& path, const Loaded& loaded) {
  Loaded now;
  std::string error;
  if (!Identify(path, now) || now.device != loaded.device || now.inode != loaded.inode)
    return "it is no longer the file that was read";
  if (!ReadWholeFile(path, now.bytes, error) || now.bytes != loaded.bytes)
    return "it was changed while the stream was sent";
  return "";
}

// --defaults, then the profile, then each assignment; false (reported on stderr) on a mismatch.
bool SetWanted(const Args& a, ImageView& v) {
  const std::string& path = a.files[0];
  if (a.defaults) ResetToDefaults(v);
  bool matched = true;
  std::string problem;
  Profile profile;
  if (!a.from.empty() &&
      !(LoadProfile(a.from, profile, problem) && ApplyProfile(v, profile, a.from, problem))) {
    std::fprintf(stderr, "qbmodel: %s\n", problem.c_str());
    matched = false;
  }
  for (size_t i = 1; matched && i < a.files.size(); ++i) {
    if (ApplyAssignment(v, a.files[i], problem)) continue;
    std::fprintf(stderr, "qbmodel: %s: %s\n", path.c_str(), problem.c_str());
    matched = false;
  }
  if (!matched) std::fprintf(stderr, "qbmodel: %s: not changed, nothing sent\n", path.c_str());
  return matched;
}

// Sends the new values and saves them once every port has them.
void SendAndSave(const Args& a, std::vector<uint8_t>& image, const Loaded& loaded, ApplyRun& run) {
  const std::string& path = a.files[0];
  run.ports = SendAndReport(a.ports, image, KindFor(a, path), a.jobs, run.bytes, a.json);
  run.sent = AllSent(run.ports);
  run.result = ApplyResult::Failed;
  if (!run.sent) {
    size_t failed = 0;
    for (const PortOutcome& o : run.ports) failed += !o.sent;
    run.error = std::to_string(failed) + " of " + std::to_string(run.ports.size()) +
                " ports did not receive the stream; the model file keeps its old values";
    return;
  }
  std::string why = run.changed ? ChangedMeanwhile(path, loaded) : "";
  run.saved = !run.changed || (why.empty() && ReplaceFileAtomically(path, image, why));
  if (!run.saved) {
    run.error = "sent, but the model file could not be saved: " + why;
    return;
  }
  run.result = ApplyResult::Applied;
}

// The closing words of the text report.
std::string Summary(const Args& a, const ApplyRun& run) {
  std::string ports = std::to_string(a.ports.size()) + (a.ports.size() == 1 ? " port" : " ports");
  std::string items = std::to_string(run.changes.size()) +
                      (run.changes.size() == 1 ? " item changes" : " items change");
  switch (run.result) {
    case ApplyResult::Unchanged:
      return "unchanged";
    case ApplyResult::WouldApply:
      return "would apply (" + items + "), sending " + std::to_string(run.bytes) + " bytes to " +
             ports;
    case ApplyResult::Applied:
      return run.changed ? "applied to " + ports + " and saved"
                         : "sent to " + ports + " (unchanged)";
    default:
      return "failed: " + run.error;
  }
}

// apply --json: one object with the changes, the ports and the outcome.
std::string ApplyJson(const Args& a, std::vector<uint8_t>& image, const ApplyRun& run) {
  JsonWriter j;
  j.Open('{').Text("file", a.files[0]);
  PrinterJson(j, image);
  j.Text("result", ResultName(run.result)).Bool("check", a.checkOnly).Bool("force", a.force);
  j.Bool("changed", run.changed).Bool("sent", run.sent).Bool("saved", run.saved);
  j.Number("bytes", run.bytes).Open('[', "changes");
  auto side = [&](const char* key, const std::optional<std::string>& v) {
    if (v)
      j.Text(key, Gb2312ToUtf8(*v));
    else
      j.Null(key);
  };
  for (const ValueDifference& d : run.changes) {
    j.Open('{').Text("item", Gb2312ToUtf8(d.item));
    side("before", d.a);
    side("after", d.b);
    j.Close();
  }
  j.Close();
  PortsJson(j, run.ports, run.bytes);
  if (!run.error.empty()) j.Text("error", run.error);
  return j.Close().Done();
}

}  // namespace

// Sets, compares with the file, sends when they differ (or --force), saves when all arrived.
int ApplyCommand(const Args& a) {
  const std::string& path = a.files[0];
  std::vector<uint8_t> image;
  Loaded loaded;
  if (!ReadValidModel(path, KindFor(a, path), image) || !Identify(path, loaded)) return kFailed;
  loaded.bytes = image;
  const std::vector<uint8_t>& original = loaded.bytes;
  ImageView view(image.data(), image.size());
  ImageView before(loaded.bytes.data(), loaded.bytes.size());
  if (!SetWanted(a, view)) return kFailed;
  ApplyRun run;
  run.changes = CompareSettings(before, view);
  run.changed = image != original;
  run.bytes = StreamOf(image, KindFor(a, path)).size();
  if (!a.json)
    for (const ValueDifference& d : run.changes) std::printf("%s\n", DifferenceLine(d).c_str());
  if (!run.changed && !a.force)
    run.result = ApplyResult::Unchanged;
  else if (a.checkOnly)
    run.result = ApplyResult::WouldApply;
  else
    SendAndSave(a, image, loaded, run);
  if (a.json) {
    std::fputs(ApplyJson(a, image, run).c_str(), stdout);
  } else if (run.result == ApplyResult::Failed) {
    std::fprintf(stderr, "qbmodel: %s: %s\n", path.c_str(), Summary(a, run).c_str());
  } else {
    std::printf("%s: %s\n", path.c_str(), Summary(a, run).c_str());
  }
  bool flushed = std::fflush(stdout) == 0;
  return run.result != ApplyResult::Failed && flushed ? kOk : kFailed;
}

}  // namespace qb::tool
