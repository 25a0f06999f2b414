// The scripted output ports: captured bytes, scripted failures and the
// resident multiplex program, with every call logged in order.
#include "platform/fake/fake_ports.h"

#include <cstdio>

namespace qb {

namespace {

// The capture key of a parallel port.
std::string LptName(uint8_t lpt) {
  return "LPT" + std::to_string(lpt + 1);
}

// Hex text of a handle or register value.
std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace

FakePorts::FakePorts() = default;

std::string FakePorts::BytesOf(uint8_t lpt) const {
  return BytesOf(LptName(lpt));
}

std::string FakePorts::BytesOf(const std::string& name) const {
  auto it = bytes_.find(name);
  return it == bytes_.end() ? std::string() : it->second;
}

std::vector<std::string> FakePorts::CallNames() const {
  std::vector<std::string> names;
  for (const Call& c : calls_) names.push_back(c.what);
  return names;
}

bool FakePorts::ResidentOnWhileOpen() const {
  static const char* const kUses[] = {"ready", "write", "print", "close", "finish"};
  for (const Call& c : calls_)
    for (const char* use : kUses)
      if (c.residentOn && c.what.rfind(use, 0) == 0) return true;
  return false;
}

// Records a call with the state it leaves.
void FakePorts::Log(std::string what) {
  calls_.push_back({std::move(what), resident_ == Resident::On, openTargets_});
}

// A not-busy status starts a print job on the port until PrinterFinish.
uint8_t FakePorts::PrinterStatus(uint8_t lpt) {
  uint8_t status = printers_[lpt].status;
  if ((status & 0x80) && !printerOpen_[lpt]) {
    printerOpen_[lpt] = true;
    ++openTargets_;
  }
  Log("status " + LptName(lpt));
  return status;
}

uint8_t FakePorts::PrinterPrint(uint8_t lpt, uint8_t byte) {
  const PrinterScript& s = printers_[lpt];
  Log("print " + LptName(lpt));
  if (s.acceptLimit >= 0 && printed_[lpt] >= s.acceptLimit) return 0x11;  // time-out
  ++printed_[lpt];
  bytes_[LptName(lpt)].push_back(static_cast<char>(byte));
  return s.printStatus;
}

bool FakePorts::PrinterFinish(uint8_t lpt) {
  if (printerOpen_[lpt]) {
    printerOpen_[lpt] = false;
    --openTargets_;
  }
  printed_[lpt] = 0;
  Log("finish " + LptName(lpt));
  return !printers_[lpt].finishFails;
}

// Opens a scripted device or file; 0 when its script says it does not open.
uint16_t FakePorts::OpenTarget(const std::string& name, const char* verb) {
  const TargetScript& s = scripts_[name];
  uint16_t handle = 0;
  if (s.opens) {
    handle = nextHandle_++;
    handles_[handle] = {name, 0};
    ++openTargets_;
    if (std::string(verb) == "create") bytes_[name].clear();
  }
  Log(std::string(verb) + " " + name);
  return handle;
}

uint16_t FakePorts::OpenDevice(const char* deviceName) {
  return OpenTarget(deviceName, "open");
}

uint16_t FakePorts::CreateFile(const char* path) {
  return OpenTarget(path, "create");
}

uint8_t FakePorts::OutputStatus(uint16_t handle) {
  Log("ready " + Hex(handle));
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 0x00;
  return scripts_[it->second.name].ready ? 0xFF : 0x00;
}

long FakePorts::Write(uint16_t handle, const uint8_t* bytes, size_t count) {
  Log("write " + Hex(handle));
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -1;
  const TargetScript& s = scripts_[it->second.name];
  if (s.writeError) return -1;
  size_t n = count;
  if (s.acceptLimit >= 0) {
    long room = s.acceptLimit - it->second.taken;
    if (room < 0) room = 0;
    if (static_cast<long>(n) > room) n = static_cast<size_t>(room);
  }
  it->second.taken += static_cast<long>(n);
  bytes_[it->second.name].append(reinterpret_cast<const char*>(bytes), n);
  return static_cast<long>(n);
}

bool FakePorts::Close(uint16_t handle) {
  auto it = handles_.find(handle);
  bool ok = false;
  if (it != handles_.end()) {
    ok = !scripts_[it->second.name].closeFails;
    handles_.erase(it);
    --openTargets_;
  }
  Log("close " + Hex(handle));
  return ok;
}

void FakePorts::RemoveFile(const char* path) {
  removed_.push_back(path);
  bytes_.erase(path);
  Log(std::string("remove ") + path);
}

// 4FB1h: AX 0 and BL non-zero when present and on; 4FB2h BL 0/1 switches it.
uint16_t FakePorts::Multiplex(uint16_t ax, uint8_t bl, uint8_t* blOut) {
  uint16_t result = ax;
  if (resident_ != Resident::Absent) {
    if (ax == 0x4FB1) {
      result = 0;
      if (blOut) *blOut = resident_ == Resident::On ? 1 : 0;
    } else if (ax == 0x4FB2) {
      result = 0;
      resident_ = bl ? Resident::On : Resident::Off;
    }
  }
  Log(ax == 0x4FB2 ? "mux 4FB2 BL=" + std::to_string(bl) : "mux " + Hex(ax));
  return result;
}

}  // namespace qb
