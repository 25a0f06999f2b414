// The scripted output ports for tests: status per parallel port, devices that
// open or not and are ready or not, data files, scripted write failures, every
// byte captured per target, and a resident multiplex program with a call log.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qb {

class FakePorts : public PortServices {
 public:
  // How a COM device or a data file behaves.
  struct TargetScript {
    bool opens = true;        // OpenDevice / CreateFile succeed
    bool ready = true;        // OutputStatus answers 0xFF (else 0x00)
    long acceptLimit = -1;    // bytes taken in total before writes come up short; -1 no limit
    bool writeError = false;  // every Write answers -1
    bool closeFails = false;  // Close reports the bytes as not delivered
  };
  // How a parallel port behaves.
  struct PrinterScript {
    uint8_t status = 0x90;       // PrinterStatus (not busy, selected)
    uint8_t printStatus = 0x90;  // status after each PrinterPrint
    long acceptLimit = -1;       // bytes printed before printStatus turns to time-out
    bool finishFails = false;    // PrinterFinish reports the job as not delivered
  };
  enum class Resident { Absent, On, Off };

  // One port call, with the state around it.
  struct Call {
    std::string what;  // "status LPT1", "print LPT1", "finish LPT1", "open COM1", "create F",
                       // "ready H", "write H", "close H", "remove F", "mux 4FB1", "mux 4FB2 BL=0"
    bool residentOn;   // resident program on after the call
    int openTargets;   // targets open after the call
  };

  FakePorts();

  // ---- Test controls ----
  PrinterScript& Printer(uint8_t lpt) { return printers_[lpt]; }
  // Script for a device name ("COM1") or a data-file path.
  TargetScript& Target(const std::string& name) { return scripts_[name]; }
  void SetResident(Resident r) { resident_ = r; }
  Resident ResidentState() const { return resident_; }
  // Bytes that reached a printer, device or data file (every open appends).
  std::string BytesOf(uint8_t lpt) const;
  std::string BytesOf(const std::string& name) const;
  const std::vector<Call>& Calls() const { return calls_; }
  // The call names only, in order.
  std::vector<std::string> CallNames() const;
  int OpenTargets() const { return openTargets_; }
  // Files removed with RemoveFile, in order.
  const std::vector<std::string>& Removed() const { return removed_; }
  // True when the resident program was on at a call that used an open target
  // (a readiness test, a write or print, a close or finish).
  bool ResidentOnWhileOpen() const;

  // ---- PortServices ----
  uint8_t PrinterStatus(uint8_t lpt) override;
  uint8_t PrinterPrint(uint8_t lpt, uint8_t byte) override;
  bool PrinterFinish(uint8_t lpt) override;
  uint16_t OpenDevice(const char* deviceName) override;
  uint16_t CreateFile(const char* path) override;
  uint8_t OutputStatus(uint16_t handle) override;
  long Write(uint16_t handle, const uint8_t* bytes, size_t count) override;
  bool Close(uint16_t handle) override;
  void RemoveFile(const char* path) override;
  uint16_t Multiplex(uint16_t ax, uint8_t bl, uint8_t* blOut) override;

 private:
  struct Open {
    std::string name;
    long taken = 0;
  };
  uint16_t OpenTarget(const std::string& name, const char* verb);
  void Log(std::string what);

  std::map<uint8_t, PrinterScript> printers_;
  std::map<uint8_t, bool> printerOpen_;
  std::map<uint8_t, long> printed_;
  std::map<std::string, TargetScript> scripts_;
  std::map<uint16_t, Open> handles_;
  std::map<std::string, std::string> bytes_;
  std::vector<std::string> removed_;
  std::vector<Call> calls_;
  Resident resident_ = Resident::Absent;
  uint16_t nextHandle_ = 5;
  int openTargets_ = 0;
};

}  // namespace qb
