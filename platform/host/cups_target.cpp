// CUPS queue targets through libcups: state by Get-Printer-Attributes, the
// stream as one raw document of a job made with the destination API. Every
// exchange with the scheduler is bounded: connecting by the connect limit,
// each wait for the scheduler by the stall limit.
#include "platform/host/cups_target.h"

#include <cups/cups.h>

#include <cstring>

namespace qb {

namespace {

// The scheduler's host (a socket path for the local default) and port.
struct Server {
  std::string host;
  int port = 0;
};

// The server a target names, or the default one (CUPS_SERVER, client.conf).
Server ServerOf(const PortTarget& t) {
  if (!t.host.empty()) return {t.host, t.port};
  Server s;
  s.host = cupsServer();
  s.port = ippPort();
  return s;
}

// How the server is written in messages.
std::string ServerName(const Server& s) {
  if (!s.host.empty() && s.host[0] == '/') return s.host;
  bool v6 = s.host.find(':') != std::string::npos;
  return (v6 ? "[" + s.host + "]" : s.host) + ":" + std::to_string(s.port);
}

// The ipp: URI of the queue on its server.
std::string QueueUri(const Server& s, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  const char* host = s.host[0] == '/' ? "localhost" : s.host.c_str();
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, host, s.port,
                   "/printers/%s", queue.c_str());
  return uri;
}

// Timeout callback: a scheduler that is silent for the stall limit is given up.
int GiveUp(http_t*, void*) {
  return 0;
}

// A connection to the server, bounded by the limits; null with why set on failure.
http_t* Connect(const Server& s, const PortLimits& limits, std::string& why) {
  http_t* http = httpConnect2(s.host.c_str(), s.port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              limits.connectMs, nullptr);
  if (!http) {
    int err = errno;
    why = "cannot reach the scheduler at " + ServerName(s) + ": " +
          (err ? std::strerror(err) : "no answer");
    return nullptr;
  }
  httpSetTimeout(http, limits.stallMs / 1000.0, GiveUp, nullptr);
  return http;
}

// The queue's state, asked on an open connection.
CupsStatus QueryState(http_t* http, const Server& s, const std::string& queue) {
  static const char* const kAttrs[] = {"printer-state", "printer-is-accepting-jobs"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               QueueUri(s, queue).c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                kAttrs);
  ipp_t* response = cupsDoRequest(http, request, "/");
  CupsStatus st;
  if (!response || ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ipp_status_t code = response ? ippGetStatusCode(response) : cupsLastError();
    if (code == IPP_STATUS_ERROR_NOT_FOUND) {
      st.state = CupsState::Missing;
    } else {
      st.state = CupsState::Unreachable;
      st.detail = "the scheduler at " + ServerName(s) + " answered: " + cupsLastErrorString();
    }
  } else {
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
      st.state = CupsState::Stopped;
    else if (!accepting || !ippGetBoolean(accepting, 0))
      st.state = CupsState::Rejecting;
    else
      st.state = CupsState::Ready;
  }
  ippDelete(response);
  return st;
}

}  // namespace

struct CupsJob::Impl {
  Server server;
  std::string queue;
  PortLimits limits;
  http_t* http = nullptr;
  cups_dest_t dest{};
  cups_dinfo_t* info = nullptr;
  int jobId = 0;
  bool failed = false;
  bool finished = false;

  ~Impl() {
    if (jobId > 0 && !finished) CancelJob();
    if (info) cupsFreeDestInfo(info);
    cupsFreeOptions(dest.num_options, dest.options);
    if (http) httpClose(http);
  }

  // Creates the job and starts its one raw document.
  bool Start() {
    dest.name = queue.data();
    dest.num_options = cupsAddOption("printer-uri-supported", QueueUri(server, queue).c_str(),
                                     dest.num_options, &dest.options);
    info = cupsCopyDestInfo(http, &dest);
    if (!info) return false;
    if (cupsCreateDestJob(http, &dest, info, &jobId, kCupsJobName, 0, nullptr) != IPP_STATUS_OK ||
        jobId <= 0)
      return false;
    return cupsStartDestDocument(http, &dest, info, jobId, kCupsJobName, CUPS_FORMAT_RAW, 0,
                                 nullptr, 1) == HTTP_STATUS_CONTINUE;
  }

  // Cancels a job left unfinished, on a fresh connection (the old one is mid-request).
  void CancelJob() {
    std::string why;
    if (http_t* fresh = Connect(server, limits, why)) {
      cupsCancelDestJob(fresh, &dest, jobId);
      httpClose(fresh);
    }
  }
};

CupsJob::CupsJob(const PortTarget& target, const PortLimits& limits)
    : impl_(std::make_unique<Impl>()) {
  impl_->server = ServerOf(target);
  impl_->queue = target.queue;
  impl_->limits = limits;
  impl_->http = Connect(impl_->server, limits, status_.detail);
  if (impl_->http) status_ = QueryState(impl_->http, impl_->server, impl_->queue);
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
  if (cupsWriteRequestData(j.http, reinterpret_cast<const char*>(bytes), count) !=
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
  ipp_status_t st = cupsFinishDestDocument(j.http, &j.dest, j.info);
  if (st > IPP_STATUS_OK_EVENTS_COMPLETE) {
    j.failed = true;
    return false;
  }
  j.finished = true;
  return true;
}

CupsStatus ProbeCupsQueue(const PortTarget& target, const PortLimits& limits) {
  return CupsJob(target, limits).Status();
}

}  // namespace qb
