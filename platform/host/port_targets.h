// Opening and finishing each kind of port target: printer devices, sockets,
// capture files and serial lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/port_sink.h"
#include "platform/host/port_table.h"

namespace qb {

enum class OpenKind : uint8_t { PrinterDevice, Socket, CaptureFile, Serial, DataFile };

// An open target: its writer and how it is finished.
struct OpenTarget {
  OpenKind kind;
  std::unique_ptr<PortSink> sink;
};

// Printer status bits (as the printer BIOS reports them).
inline constexpr uint8_t kStatusNotBusy = 0x80;
inline constexpr uint8_t kStatusPaperOut = 0x20;
inline constexpr uint8_t kStatusSelected = 0x10;
inline constexpr uint8_t kStatusIoError = 0x08;
inline constexpr uint8_t kStatusTimeOut = 0x01;

// Opens a parallel-port target; on failure returns null and sets *status to
// the busy status that stands for the reason.
std::unique_ptr<OpenTarget> OpenPrinterTarget(const PortTarget& t, const PortLimits& limits,
                                              PortCounters& counters, uint8_t* status);
// Opens a serial line in raw mode with its speed, format and flow control; null on failure.
std::unique_ptr<OpenTarget> OpenSerialTarget(const PortTarget& t, const PortLimits& limits,
                                             PortCounters& counters);
// Creates (or empties) a regular data file at a resolved path; null on failure.
std::unique_ptr<OpenTarget> CreateDataFile(const std::string& path, const PortLimits& limits,
                                           PortCounters& counters);
// Delivers what is buffered and closes the target; false when the bytes did not all arrive.
bool FinishTarget(OpenTarget& target);
// 0xFF when the target can take bytes now, else 0x00.
uint8_t TargetOutputStatus(OpenTarget& target);

}  // namespace qb
