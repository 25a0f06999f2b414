// File and port services with nothing behind them, for programs that only
// use the console.
#pragma once

#include "platform/platform.h"

namespace qbtest {
using namespace qb;

// File services that find and open nothing.
struct NoFiles : FileServices {
  int OpenRead(const char*) override { return -1; }
  long FileSize(int) override { return -1; }
  size_t Read(int, uint8_t*, size_t) override { return 0; }
  void Close(int) override {}
  bool ReplaceFile(const char*, const uint8_t*, size_t, LinkUse, std::string*) override {
    return false;
  }
  bool FindFirst(const char*, char[13]) override { return false; }
  bool FindNext(char[13]) override { return false; }
  bool Exists(const char*) override { return false; }
  bool MakeDirectory(const char*) override { return false; }
};

// Port services with no port behind them.
struct NoPorts : PortServices {
  uint8_t PrinterStatus(uint8_t) override { return 0; }
  uint8_t PrinterPrint(uint8_t, uint8_t) override { return 0; }
  bool PrinterFinish(uint8_t) override { return false; }
  uint16_t OpenDevice(const char*) override { return 0; }
  uint16_t CreateFile(const char*) override { return 0; }
  uint8_t OutputStatus(uint16_t) override { return 0; }
  long Write(uint16_t, const uint8_t*, size_t) override { return -1; }
  bool Close(uint16_t) override { return false; }
  void RemoveFile(const char*) override {}
  uint16_t Multiplex(uint16_t ax, uint8_t bl, uint8_t* blOut) override {
    if (blOut) *blOut = bl;
    return ax;
  }
};

}  // namespace qbtest
