// Parallel sends in child processes. Processes rather than threads: the port
// layer keeps per-process state (the SIGPIPE disposition, the signal mask a
// data file's save holds, libcups and its per-process settings), and a child
// that crashes or hangs up takes only its own send with it. Each child reports
// on a pipe of its own: "S" when the stream arrived whole, "F" and the reason
// when not; anything else (no report, a signal) is a failed send.
#include "tools/qbmodel/port_sends.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/files/atomic_replace.h"
#include "platform/host/ports/port_listing.h"

namespace qb::tool {

namespace {

// One child at work: which port, and the read end of its report pipe.
struct Running {
  size_t index;
  int fd;  // -1 when no child could start (report then says why)
  pid_t pid;
  std::string report;
};

// The port's state as a probe finds it now, added to why a send to it failed
// (the send itself only knows that the target did not open or take the
// stream): "cannot find the host H", "not a serial device", a CUPS queue's
// state. Nothing is added when the port reads as ready again.
std::string WithPortState(const SendTarget& t, const std::string& problem) {
  if (problem.empty()) return problem;
  bool serial = t.out.InterfaceKind == InterfaceCom;
  const std::map<int, PortTarget>& ports = serial ? t.table.com : t.table.lpt;
  auto entry = ports.find((serial ? t.out.ComIndex : t.out.LptIndex) + 1);
  if (entry == ports.end()) return problem;
  PortTable one;
  (serial ? one.com : one.lpt)[1] = entry->second;
  std::vector<PortLine> lines = ProbePorts(one);
  if (lines.empty() || lines[0].state == "ready") return problem;
  const char* what = t.kind == PortTargetKind::Cups ? "the queue now" : "now";
  return problem + " (" + what + ": " + lines[0].state + ")";
}

// Starts the child that sends to t; the running entry, or fd -1 when no child could start.
Running StartSend(size_t index, SendTarget& t, std::vector<uint8_t>& image, ProgramKind kind) {
  int fds[2];
  if (pipe(fds) != 0)
    return {index, -1, 0, std::string("Fcannot start a send: ") + strerror(errno)};
  pid_t pid = fork();
  if (pid == 0) {  // leaves by _exit, so what the parent has buffered is never written twice
    close(fds[0]);
    std::string problem = WithPortState(t, Deliver(t, image, kind));
    std::string report = problem.empty() ? "S" : "F" + problem;
    // A report cut short reads as a failed send in the parent.
    (void)WriteWhole(SystemReplaceCalls(), fds[1], reinterpret_cast<const uint8_t*>(report.data()),
                     report.size());
    _exit(0);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {index, -1, 0, std::string("Fcannot start a send: ") + strerror(errno)};
  }
  return {index, fds[0], pid, ""};
}

// Reads what the child has written; false once its report is complete (end of file).
bool ReadReport(Running& r) {
  char buf[4096];
  ssize_t n = read(r.fd, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n > 0) {
    r.report.append(buf, static_cast<size_t>(n));
    return true;
  }
  return false;
}

// The outcome a finished child's report and exit status give.
void Settle(PortOutcome& o, const std::string& report, int waitStatus) {
  o.done = true;
  bool exited = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
  o.sent = exited && report == "S";
  if (o.sent) return;
  if (!report.empty() && report[0] == 'F')
    o.problem = report.substr(1);
  else if (WIFSIGNALED(waitStatus))
    o.problem = std::string("the send ended on signal ") + strsignal(WTERMSIG(waitStatus));
  else
    o.problem = "the send ended without a report";
}

// The first waiting port whose target no running send is writing to (two
// sends to one device or file at once would mix their bytes), taken off the
// waiting list; kNoPort when there is none.
constexpr size_t kNoPort = static_cast<size_t>(-1);
size_t NextFree(std::vector<size_t>& waiting, const std::vector<Running>& running,
                const std::vector<SendTarget>& targets) {
  for (size_t w = 0; w < waiting.size(); ++w) {
    const SendTarget& t = targets[waiting[w]];
    bool busy = false;
    for (const Running& r : running) busy = busy || targets[r.index].where == t.where;
    if (busy && t.problem.empty()) continue;
    size_t i = waiting[w];
    waiting.erase(waiting.begin() + static_cast<long>(w));
    return i;
  }
  return kNoPort;
}

}  // namespace

void SendToPorts(const std::vector<std::string>& ports, std::vector<uint8_t>& image,
                 ProgramKind kind, int jobs, std::vector<PortOutcome>& out,
                 const std::function<void(size_t)>& finished) {
  out.assign(ports.size(), PortOutcome{});
  std::vector<SendTarget> targets;
  PortTable table;
  bool tableLoaded = false;
  std::string tableError;
  for (size_t i = 0; i < ports.size(); ++i) {
    targets.push_back(ResolveSendTarget(ports[i], &table, &tableLoaded, &tableError));
    out[i].arg = ports[i];
    out[i].label = targets[i].label;
  }
  std::vector<Running> running;
  std::vector<size_t> waiting;
  for (size_t i = 0; i < ports.size(); ++i) waiting.push_back(i);
  while (!waiting.empty() || !running.empty()) {
    while (running.size() < static_cast<size_t>(jobs)) {
      size_t i = NextFree(waiting, running, targets);
      if (i == kNoPort) break;
      Running r = targets[i].problem.empty() ? StartSend(i, targets[i], image, kind)
                                             : Running{i, -1, 0, "F" + targets[i].problem};
      if (r.fd >= 0) {
        running.push_back(r);
        continue;
      }
      Settle(out[i], r.report, 0);
      finished(i);
    }
    if (running.empty()) continue;  // only ports settled without a send were left
    std::vector<pollfd> fds;
    for (const Running& r : running) fds.push_back({r.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
      fds.assign(fds.size(), {-1, 0, POLLHUP});
    std::vector<Running> still;
    for (size_t k = 0; k < running.size(); ++k) {
      Running& r = running[k];
      if (fds[k].revents == 0 || ReadReport(r)) {
        still.push_back(r);
        continue;
      }
      close(r.fd);
      int status = 0;
      while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
      }
      Settle(out[r.index], r.report, status);
      finished(r.index);
    }
    running.swap(still);
  }
}

}  // namespace qb::tool
