// CUPS queue targets through libcups: state by Get-Printer-Attributes, the
// stream as one raw document of a job made with the destination API. Every
// exchange with the scheduler is bounded: connecting by the connect limit,
// each wait for the scheduler by the stall limit.
#include "platform/host/ports/cups_target.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/host/ports/cups_library.h"
#include "platform/host/ports/printable_text.h"
#include "platform/host/ports/tcp_connect.h"

namespace qb {

namespace {

// The opened libcups; CupsJob opens it before anything here is called.
const CupsLibrary& Cups() {
  return *OpenCupsLibrary(nullptr);
}

// The scheduler's host (a socket path for the local default) and port.
struct Server {
  std::string host;
  int port = 0;
};

// The server a target names, or the default one (CUPS_SERVER, client.conf).
Server ServerOf(const PortTarget& t) {
  if (!t.host.empty()) return {t.host, t.port};
  Server s;
  s.host = Cups().cupsServer();
  s.port = Cups().ippPort();
  return s;
}

// True when the server is reached through a local socket path.
bool IsLocalSocket(const Server& s) {
  return !s.host.empty() && s.host[0] == '/';
}

// How the server is written in messages.
std::string ServerName(const Server& s) {
  if (IsLocalSocket(s)) return s.host;
  bool v6 = s.host.find(':') != std::string::npos;
  return (v6 ? "[" + s.host + "]" : s.host) + ":" + std::to_string(s.port);
}

// The ipp: URI of the queue on its server.
std::string QueueUri(const Server& s, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  const char* host = IsLocalSocket(s) ? "localhost" : s.host.c_str();
  Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, host, s.port,
                          "/printers/%s", queue.c_str());
  return uri;
}

// Longest single wait on the scheduler before the deadline is looked at again.
constexpr int kWaitSliceMs = 250;

// A connection to a scheduler whose every exchange must end by a deadline
// that is set afresh (stall limit from now) before each request or write.
struct Session {
  http_t* http = nullptr;
  int stallMs = 0;
  int64_t deadline = 0;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (http) Cups().httpClose(http);
  }
  // Starts the stall limit for the next exchange; returns the connection.
  http_t* Armed() {
    deadline = NowMs() + stallMs;
    return http;
  }
};

// Timeout callback of libcups: keep waiting until the session's deadline.
int KeepWaiting(http_t*, void* session) {
  return NowMs() < static_cast<Session*>(session)->deadline ? 1 : 0;
}

// Password callback of libcups: none is given. Its own would prompt on the
// terminal that the full screen owns; a queue that needs a password fails.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

// Connects a session to the server within the connect limit; false with why set.
bool Connect(Session& session, const Server& s, const PortLimits& limits, std::string& why) {
  Cups().cupsSetPasswordCB2(NoPassword, nullptr);
  session.http = Cups().httpConnect2(s.host.c_str(), s.port, nullptr, AF_UNSPEC,
                                     Cups().cupsEncryption(), 1, limits.connectMs, nullptr);
  if (!session.http) {
    // libcups keeps no exact reason; a plain connection attempt finds it.
    std::string reason = Cups().cupsLastErrorString();
    if (!IsLocalSocket(s)) {
      int fd = ConnectTcp(s.host, static_cast<uint16_t>(s.port), limits.connectMs, &reason);
      if (fd >= 0) close(fd);
    }
    why = "cannot reach the scheduler at " + ServerName(s) + ": " + reason;
    return false;
  }
  session.stallMs = limits.stallMs;
  Cups().httpSetTimeout(session.http, std::min(limits.stallMs, kWaitSliceMs) / 1000.0, KeepWaiting,
                        &session);
  return true;
}

// True when the queue's jobs need credentials ("username,password",
// "negotiate"), which the programs never give.
// The scheduler marks a queue whose jobs it authenticates in printer-type;
// a queue whose backend needs them names them in auth-info-required.
bool NeedsPassword(ipp_t* response) {
  ipp_attribute_t* type = Cups().ippFindAttribute(response, "printer-type", IPP_TAG_ENUM);
  if (type && (Cups().ippGetInteger(type, 0) & CUPS_PRINTER_AUTHENTICATED)) return true;
  ipp_attribute_t* auth = Cups().ippFindAttribute(response, "auth-info-required", IPP_TAG_KEYWORD);
  const char* first = auth ? Cups().ippGetString(auth, 0, nullptr) : nullptr;
  return first && std::strcmp(first, "none") != 0;
}

// The queue's state, asked on an open connection.
CupsStatus QueryState(Session& session, const Server& s, const std::string& queue) {
  static const char* const kAttrs[] = {"printer-state", "printer-is-accepting-jobs", "printer-type",
                                       "auth-info-required"};
  ipp_t* request = Cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      QueueUri(s, queue).c_str());
  Cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(std::size(kAttrs)), nullptr, kAttrs);
  ipp_t* response = Cups().cupsDoRequest(session.Armed(), request, "/");
  CupsStatus st;
  if (!response || Cups().ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ipp_status_t code = response ? Cups().ippGetStatusCode(response) : Cups().cupsLastError();
    if (code == IPP_STATUS_ERROR_NOT_FOUND) {
      st.state = CupsState::Missing;
    } else {
      st.state = CupsState::Unreachable;
      st.detail = NowMs() >= session.deadline ? "no answer from the scheduler at " + ServerName(s) +
                                                    " within " + DurationText(session.stallMs)
                                              : "the scheduler at " + ServerName(s) +
                                                    " answered: " + Cups().cupsLastErrorString();
    }
  } else {
    ipp_attribute_t* state = Cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        Cups().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (state && Cups().ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
      st.state = CupsState::Stopped;
    else if (!accepting || !Cups().ippGetBoolean(accepting, 0))
      st.state = CupsState::Rejecting;
    else if (NeedsPassword(response))
      st.state = CupsState::NeedsPassword;
    else
      st.state = CupsState::Ready;
  }
  Cups().ippDelete(response);
  return st;
}

}  // namespace

struct CupsJob::Impl {
  Server server;
  std::string queue;
  PortLimits limits;
  Session session;
  cups_dest_t dest{};
  cups_dinfo_t* info = nullptr;
  int jobId = 0;
  bool failed = false;
  bool finished = false;

  ~Impl() {
    if (jobId > 0 && !finished) CancelJob();
    if (info) Cups().cupsFreeDestInfo(info);
    if (dest.num_options > 0) Cups().cupsFreeOptions(dest.num_options, dest.options);
  }

  // Creates the job and starts its one raw document.
  bool Start() {
    dest.name = queue.data();
    // libcups takes the queue's address from printer-uri-supported when the
    // connection is to the default server, and from device-uri when it is to
    // another one; without device-uri it would ask the default server for it.
    const std::string uri = QueueUri(server, queue);
    for (const char* name : {"printer-uri-supported", "device-uri"})
      dest.num_options = Cups().cupsAddOption(name, uri.c_str(), dest.num_options, &dest.options);
    info = Cups().cupsCopyDestInfo(session.Armed(), &dest);
    if (!info) return false;
    if (Cups().cupsCreateDestJob(session.Armed(), &dest, info, &jobId, kCupsJobName, 0, nullptr) !=
            IPP_STATUS_OK ||
        jobId <= 0)
      return false;
    return Cups().cupsStartDestDocument(session.Armed(), &dest, info, jobId, kCupsJobName,
                                        CUPS_FORMAT_RAW, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
  }

  // Cancels a job left unfinished, on a fresh connection (the old one is mid-request).
  void CancelJob() {
    Session fresh;
    std::string why;
    if (Connect(fresh, server, limits, why)) Cups().cupsCancelDestJob(fresh.Armed(), &dest, jobId);
  }
};

CupsJob::CupsJob(const PortTarget& target, const PortLimits& limits)
    : impl_(std::make_unique<Impl>()) {
  impl_->queue = target.queue;
  impl_->limits = limits;
  if (!OpenCupsLibrary(&status_.detail)) {
    impl_->failed = true;  // Unreachable, with why libcups could not be loaded
    return;
  }
  impl_->server = ServerOf(target);
  if (Connect(impl_->session, impl_->server, limits, status_.detail))
    status_ = QueryState(impl_->session, impl_->server, impl_->queue);
  if (status_.state != CupsState::Ready) impl_->failed = true;
}

CupsJob::~CupsJob() = default;

bool CupsJob::Write(const uint8_t* bytes, size_t count) {
  Impl& j = *impl_;
  if (j.failed || j.finished) return false;
  if (count == 0) return true;
  if (j.jobId == 0 && !j.Start()) {
    j.failed = true;
    return false;
  }
  if (Cups().cupsWriteRequestData(j.session.Armed(), reinterpret_cast<const char*>(bytes), count) !=
      HTTP_STATUS_CONTINUE)
    j.failed = true;
  return !j.failed;
}

bool CupsJob::Finish() {
  Impl& j = *impl_;
  if (j.failed || j.finished) return false;
  if (j.jobId == 0) {
    j.finished = true;
    return true;  // nothing was written: a port would have received nothing either
  }
  ipp_status_t st = Cups().cupsFinishDestDocument(j.session.Armed(), &j.dest, j.info);
  if (st > IPP_STATUS_OK_EVENTS_COMPLETE) {
    j.failed = true;
    return false;
  }
  j.finished = true;
  return true;
}

}  // namespace qb
