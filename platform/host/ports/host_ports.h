// The Linux output ports: parallel and serial ports through the port table,
// data files in the current directory, and no resident multiplex program.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/host/ports/port_sink.h"
#include "platform/host/ports/port_table.h"
#include "platform/platform.h"

namespace qb {

struct OpenTarget;

class HostPorts : public PortServices {
 public:
  explicit HostPorts(PortTable table, PortLimits limits = {});
  ~HostPorts() override;

  // Write system calls and bytes moved so far (for the benchmarks).
  const PortCounters& Counters() const { return counters_; }

  uint8_t PrinterStatus(uint8_t lpt) override;
  uint8_t PrinterPrint(uint8_t lpt, uint8_t byte) override;
  uint8_t PrinterPrintBytes(uint8_t lpt, const uint8_t* bytes, size_t count) override;
  bool PrinterFinish(uint8_t lpt) override;
  uint16_t OpenDevice(const char* deviceName) override;
  uint16_t CreateFile(const char* path) override;
  uint8_t OutputStatus(uint16_t handle) override;
  long Write(uint16_t handle, const uint8_t* bytes, size_t count) override;
  bool Close(uint16_t handle) override;
  void RemoveFile(const char* path) override;
  uint16_t Multiplex(uint16_t ax, uint8_t bl, uint8_t* blOut) override;

 private:
  // The open print job of a parallel port, opened on demand; null when it cannot open.
  OpenTarget* PrinterJob(uint8_t lpt, uint8_t* status);
  // A new DOS handle for an open target.
  uint16_t AddHandle(std::unique_ptr<OpenTarget> target);

  PortTable table_;
  PortLimits limits_;
  PortCounters counters_;
  // By 0-based LPT number: every piece of a send looks its job up here.
  std::array<std::unique_ptr<OpenTarget>, kMaxLpt> jobs_;
  std::map<uint16_t, std::unique_ptr<OpenTarget>> handles_;  // COM devices and data files
};

// The Linux path of a DOS path relative to the current directory: '\' is '/',
// each existing component is found without regard to case; empty when the
// path is absolute, climbs out with "..", or names a DOS device.
std::string ResolveDataPath(const std::string& dosPath);

}  // namespace qb
