// Opening and finishing each kind of port target: printer devices, sockets,
// capture files, CUPS queues and serial lines.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/files/atomic_replace.h"
#include "platform/host/ports/cups_target.h"
#include "platform/host/ports/port_sink.h"
#include "platform/host/ports/port_table.h"
#include "platform/host/terminal/signal_hold.h"

namespace qb {

enum class OpenKind : uint8_t { PrinterDevice, Socket, CaptureFile, CupsQueue, Serial, DataFile };

// An open target: its writer and how it is finished.
struct OpenTarget {
  // Puts a serial line's settings back when the target was never finished.
  ~OpenTarget();
  OpenKind kind;
  std::unique_ptr<CupsJob> cups;  // a CUPS queue: the job the sink writes into
  std::unique_ptr<PortSink> sink;
  SerialSettings serial;   // a serial line: the settings a send puts on it
  bool lineSet = false;    // the settings are on the line, and savedLine holds the old ones
  off_t appendStart = -1;  // a capture file that is a regular file: its length before the send
  termios savedLine{};
  // A data file is written beside its final name and renamed over it only
  // when complete, so an old file of that name stays until then.
  std::string finalPath;   // the data file's name
  std::string tempPath;    // the file being written; empty once renamed or removed
  bool abandoned = false;  // the send failed: the file is dropped at the finish
  // The file-system calls of a data file's temporary, sync, rename and removal.
  const ReplaceCalls* calls = &SystemReplaceCalls();
  // Termination signals wait while a data file is written, so that a signal
  // never leaves its temporary file behind.
  std::unique_ptr<SignalHold> hold;
};

// Printer status bits (as the printer BIOS reports them).
inline constexpr uint8_t kStatusNotBusy = 0x80;
inline constexpr uint8_t kStatusPaperOut = 0x20;
inline constexpr uint8_t kStatusSelected = 0x10;
inline constexpr uint8_t kStatusIoError = 0x08;
inline constexpr uint8_t kStatusTimeOut = 0x01;

// Opens a parallel-port target; on failure returns null, sets *status to the
// busy status that stands for the reason and, when why is given, the reason in words.
std::unique_ptr<OpenTarget> OpenPrinterTarget(const PortTarget& t, const PortLimits& limits,
                                              PortCounters& counters, uint8_t* status,
                                              std::string* why = nullptr);
// Opens a serial line as it is, without touching its settings (so that asking
// whether it is ready changes nothing); null on failure, with the reason in why.
std::unique_ptr<OpenTarget> OpenSerialTarget(const PortTarget& t, const PortLimits& limits,
                                             PortCounters& counters, std::string* why = nullptr);
// The line settings a send puts on a serial line, from those it had: raw
// mode with the table's speed, character format and flow control.
termios RawLineSettings(termios current, const SerialSettings& settings);
// Readies an open target for the bytes of a send: a serial line is put into
// raw mode with the table's speed, format and flow control, its old settings
// kept to be put back when it is finished. False when the line refused them.
bool PrepareToSend(OpenTarget& target);
// Why a file target could not be opened for appending now, or empty when it
// can; nothing is created or written.
std::string CaptureFileProblem(const std::string& path);
// Starts a data file at a resolved path: a new file beside it that replaces
// it when finished whole (synced first, through the same calls as an atomic
// replacement); null when the path is no regular file's place.
std::unique_ptr<OpenTarget> CreateDataFile(const std::string& path, const PortLimits& limits,
                                           PortCounters& counters,
                                           const ReplaceCalls& calls = SystemReplaceCalls());
// Delivers what is buffered, puts a serial line's settings back and closes the
// target; false when the bytes did not all arrive.
bool FinishTarget(OpenTarget& target);
// 0xFF when the target can take bytes now, else 0x00.
uint8_t TargetOutputStatus(OpenTarget& target);

}  // namespace qb
