// Reporting many sends: stdout keeps one line per port in the order given,
// whatever order the sends end in; the progress line lives on stderr only
// when that is a terminal, and is wiped before anything else is printed.
#include "tools/qbmodel/send_report.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "model/gb2312.h"
#include "model/image_view.h"
#include "model/model_file.h"
#include "platform/host/ports/printable_text.h"

namespace qb::tool {

// Counts finished sends and writes their results in port order, while a redrawn status line
// follows the work on a terminal. SendAndReport ties it together: each callback index reaches
// Finished, which reads the shared outcomes, and End follows once SendToPorts returns. The report
// holds the outcomes by reference, so the vector must outlive it. The JSON functions work from the
// outcomes afterwards and share no state with the report.
SendReport::SendReport(const std::vector<PortOutcome>& outcomes, size_t bytes, bool json)
    : outcomes_(outcomes), bytes_(bytes), json_(json), terminal_(isatty(STDERR_FILENO) == 1) {}

// Expects the outcome at i to be filled in already, and one call per port, because each call adds
// to a counter.
void SendReport::Finished(size_t i) {
  (outcomes_[i].sent ? sent_ : failed_)++;
  if (terminal_) std::fputs("\r\033[K", stderr);
  for (; printed_ < outcomes_.size() && outcomes_[printed_].done; ++printed_)
    if (!json_) std::fputs((PortLine(outcomes_[printed_], bytes_) + "\n").c_str(), stdout);
  // Flushed before the progress text is redrawn, so that on a shared terminal the port lines do
  // not land behind it.
  std::fflush(stdout);
  Progress();
}

void SendReport::Progress() {
  if (!terminal_) return;
  // No line end, so the carriage return in the next wipe comes back to the start of this same
  // text.
  std::fprintf(stderr, "%zu/%zu sent, %zu failed", sent_, outcomes_.size(), failed_);
  std::fflush(stderr);
}

void SendReport::End() {
  if (!terminal_) return;
  std::fputs("\r\033[K", stderr);
  // Repeats failures that may have scrolled away among the port lines; in JSON mode this is their
  // only plain-text listing.
  for (const PortOutcome& o : outcomes_)
    if (!o.sent) std::fprintf(stderr, "%s\n", PortLine(o, bytes_).c_str());
  std::fprintf(stderr, "%zu ports: %zu sent, %zu failed\n", outcomes_.size(), sent_, failed_);
}

std::vector<PortOutcome> SendAndReport(const std::vector<std::string>& ports,
                                       std::vector<uint8_t>& image, ProgramKind kind, int jobs,
                                       size_t bytes, bool json) {
  std::vector<PortOutcome> out;
  // The vector is still empty here; the report reads its size and entries only when called.
  SendReport report(out, bytes, json);
  SendToPorts(ports, image, kind, jobs > 0 ? jobs : kDefaultJobs, out,
              [&](size_t i) { report.Finished(i); });
  report.End();
  return out;
}

void PrinterJson(JsonWriter& j, std::vector<uint8_t>& image) {
  ImageView v(image.data(), image.size());
  j.Text("printer", Gb2312ToUtf8(PrinterNameOf(v))).Text("mode", Gb2312ToUtf8(ModeNameOf(v)));
}

std::string SendJson(const std::string& path, std::vector<uint8_t>& image,
                     const std::vector<PortOutcome>& outcomes, size_t bytes) {
  JsonWriter j;
  j.Open('{').Text("file", path);
  PrinterJson(j, image);
  j.Number("bytes", bytes);
  PortsJson(j, outcomes, bytes);
  return j.Close().Done();
}

std::string PortLine(const PortOutcome& o, size_t bytes) {
  // A port name is the user's argument: its control bytes must not act on a terminal.
  if (o.sent) return Printable(o.label, 1000) + ": sent " + std::to_string(bytes) + " bytes";
  return Printable(o.label, 1000) + ": failed: " + Printable(o.problem, 1000);
}

void PortsJson(JsonWriter& j, const std::vector<PortOutcome>& outcomes, size_t bytes) {
  size_t sent = 0;
  j.Open('[', "ports");
  for (const PortOutcome& o : outcomes) {
    j.Open('{').Text("port", o.arg).Bool("sent", o.sent);
    if (o.sent)
      j.Number("bytes", bytes);
    else
      j.Text("error", o.problem);
    j.Close();
    sent += o.sent;
  }
  // Closing the array first puts the counts beside it in the caller's open object.
  j.Close().Number("ports_sent", sent).Number("ports_failed", outcomes.size() - sent);
}

// An empty list counts as all sent.
bool AllSent(const std::vector<PortOutcome>& outcomes) {
  for (const PortOutcome& o : outcomes)
    if (!o.sent) return false;
  return true;
}

}  // namespace qb::tool
