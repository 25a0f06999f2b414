// The Linux output ports over the port table.
#include "platform/host/ports/host_ports.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "platform/host/files/dos_names.h"
#include "platform/host/ports/port_targets.h"

namespace qb {

namespace {

constexpr uint16_t kFirstHandle = 5;  // 0-4 are the DOS standard handles
constexpr uint8_t kPrintOk = kStatusNotBusy | kStatusSelected;

// Writes to a closed pipe or socket must fail, not end the program.
void IgnoreSigpipe() {
  struct sigaction old {};
  if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, nullptr);
  }
}

// The serial-port number of "COM1".."COM9" (any case), or 0.
int ComNumberOf(const char* name) {
  if (!name || strlen(name) != 4 || strncasecmp(name, "COM", 3) != 0) return 0;
  return name[3] >= '1' && name[3] <= '9' ? name[3] - '0' : 0;
}

}  // namespace

std::string ResolveDataPath(const std::string& dosPath) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : dosPath + "\\") {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  std::string path = ".";
  for (const std::string& p : parts) {
    if (p.empty() || p == "." || p == ".." || IsDosDeviceName(p)) return {};
    // A subdirectory that is a link out of the directory climbs out as ".." would.
    if (LinksOutOf(".", path)) return {};
    std::string real = RealNameIn(path, p);
    path += "/" + (real.empty() ? p : real);
  }
  return path;
}

HostPorts::HostPorts(PortTable table, PortLimits limits)
    : table_(std::move(table)), limits_(limits) {
  IgnoreSigpipe();
}

HostPorts::~HostPorts() = default;

OpenTarget* HostPorts::PrinterJob(uint8_t lpt, uint8_t* status) {
  OpenTarget* open = lpt < jobs_.size() ? jobs_[lpt].get() : nullptr;
  if (open) {
    *status = open->sink->Failed() ? kStatusIoError : kPrintOk;
    return open;
  }
  auto entry = lpt < jobs_.size() ? table_.lpt.find(lpt + 1) : table_.lpt.end();
  if (entry == table_.lpt.end()) {
    *status = kStatusIoError;  // no such port: busy
    return nullptr;
  }
  jobs_[lpt] = OpenPrinterTarget(entry->second, limits_, counters_, status);
  return jobs_[lpt].get();
}

// Not busy when the port's target opens and reports itself fit; the target
// stays open for the job that follows until PrinterFinish.
uint8_t HostPorts::PrinterStatus(uint8_t lpt) {
  uint8_t status = 0;
  PrinterJob(lpt, &status);
  return status;
}

uint8_t HostPorts::PrinterPrint(uint8_t lpt, uint8_t byte) {
  return PrinterPrintBytes(lpt, &byte, 1);
}

// The bytes go into the job's buffer together: the stream is buffered whole
// anyway, and a failure fails the send whichever byte met it.
uint8_t HostPorts::PrinterPrintBytes(uint8_t lpt, const uint8_t* bytes, size_t count) {
  uint8_t status = 0;
  OpenTarget* job = PrinterJob(lpt, &status);
  if (!job) return static_cast<uint8_t>(status | kStatusTimeOut);
  if (!job->sink->Append(bytes, count))
    return job->sink->Stalled() ? kStatusTimeOut : kStatusIoError;
  return kPrintOk;
}

bool HostPorts::PrinterFinish(uint8_t lpt) {
  if (lpt >= jobs_.size() || !jobs_[lpt]) return true;  // nothing was opened, nothing is owed
  bool ok = FinishTarget(*jobs_[lpt]);
  jobs_[lpt].reset();
  return ok;
}

uint16_t HostPorts::AddHandle(std::unique_ptr<OpenTarget> target) {
  uint16_t h = kFirstHandle;
  while (handles_.count(h)) ++h;
  handles_[h] = std::move(target);
  return h;
}

uint16_t HostPorts::OpenDevice(const char* deviceName) {
  auto entry = table_.com.find(ComNumberOf(deviceName));
  if (entry == table_.com.end()) return 0;
  auto target = OpenSerialTarget(entry->second, limits_, counters_);
  return target ? AddHandle(std::move(target)) : 0;
}

uint16_t HostPorts::CreateFile(const char* path) {
  std::string real = ResolveDataPath(path ? path : "");
  if (real.empty()) return 0;
  auto target = CreateDataFile(real, limits_, counters_);
  return target ? AddHandle(std::move(target)) : 0;
}

uint8_t HostPorts::OutputStatus(uint16_t handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? 0x00 : TargetOutputStatus(*it->second);
}

long HostPorts::Write(uint16_t handle, const uint8_t* bytes, size_t count) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -1;
  // A serial line takes the table's settings only now that a send writes to it.
  if (!PrepareToSend(*it->second)) return -1;
  if (!it->second->sink->Append(bytes, count)) return -1;
  return static_cast<long>(count);
}

bool HostPorts::Close(uint16_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return false;
  bool ok = FinishTarget(*it->second);
  handles_.erase(it);
  return ok;
}

void HostPorts::RemoveFile(const char* path) {
  // A data file is written beside its name and replaces it only when whole,
  // so there is never an incomplete file under the name: a data file still
  // open is dropped at its close, and an old file of that name stays.
  std::string real = ResolveDataPath(path ? path : "");
  for (auto& [handle, target] : handles_)
    if (target->kind == OpenKind::DataFile && target->finalPath == real) target->abandoned = true;
}

// No resident program answers on Linux: AX comes back unchanged.
uint16_t HostPorts::Multiplex(uint16_t ax, uint8_t, uint8_t*) {
  return ax;
}

}  // namespace qb
