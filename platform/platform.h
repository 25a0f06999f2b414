// The narrow machine interface the programs run on: the DOS console stream,
// the video and keyboard BIOS, DOS file services and the output ports.
// Two implementations exist: platform/host (Linux) and platform/fake (tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qb {

// INT 1Bh handler value that does nothing (Ctrl-Break becomes key word 0x0000
// under DOS; on the host it means raw mode, so Ctrl-C arrives as 0x2E03).
inline constexpr uint32_t kQuietBreakHandler = 0xC0DE0001u;

// Console: ANSI.SYS stream, video BIOS INT 10h, keyboard BIOS INT 16h,
// DOS direct output, ANSI install check, break vector, equipment word.
class ConsoleServices {
 public:
  virtual ~ConsoleServices() = default;
  // Standard output: bytes pass through the ANSI driver ("\n" reaches it as CR LF).
  virtual void WriteStdout(const uint8_t* bytes, size_t count) = 0;
  // INT 21h function 06h: writes one character at the cursor, bypassing the ANSI driver.
  virtual void DirectOutput(uint8_t ch) = 0;
  // INT 10h function 03h for page 0: CX (cursor shape).
  virtual uint16_t GetCursorShape() = 0;
  // INT 10h function 03h for page 0: DX (0-based row high byte, column low byte).
  virtual uint16_t GetCursorPosition() = 0;
  // INT 10h function 01h with CX.
  virtual void SetCursorShape(uint16_t cx) = 0;
  // INT 10h function 02h for page 0 with DX.
  virtual void SetCursorPosition(uint16_t dx) = 0;
  // INT 10h function 08h: AH attribute, AL character at the cursor.
  virtual uint16_t ReadCellAtCursor() = 0;
  // INT 10h function 09h with CX = 1: character and attribute at the cursor (cursor stays).
  virtual void WriteCellAtCursor(uint8_t ch, uint8_t attr) = 0;
  // INT 16h function 00h: waits for a key and returns its key word.
  virtual uint16_t ReadKeyWord() = 0;
  // INT 2Fh AX = 1A00h: returns AL (0xFF when the ANSI driver is installed).
  virtual uint8_t AnsiInstallCheck() = 0;
  // INT 21h function 35h for INT 1Bh.
  virtual uint32_t GetBreakVector() = 0;
  // INT 21h function 25h for INT 1Bh.
  virtual void SetBreakVector(uint32_t vector) = 0;
  // INT 11h: the BIOS equipment word.
  virtual uint16_t EquipmentWord() = 0;
  // The full-screen session begins (before the first byte of the start sequence).
  virtual void BeginFullScreen() = 0;
  // The full-screen session ends: later output goes to the plain shell screen.
  virtual void EndFullScreen() = 0;
};

// What a replacement does when the name is a symbolic link: the selection
// file's link gives way to a file of its own, and a model file is written
// through its link only while the link leads to the very file that was loaded.
enum class LinkUse : uint8_t { ReplaceLink, LoadedFileOnly };

// DOS file services over the current directory (names matched case-insensitively).
class FileServices {
 public:
  virtual ~FileServices() = default;
  // Opens a file for reading in binary mode; returns a handle >= 0, or -1.
  virtual int OpenRead(const char* dosName) = 0;
  // Size of an open file in bytes (seek to end and back), or -1 on error.
  virtual long FileSize(int handle) = 0;
  // Reads up to count bytes; returns the number read (0 on error or end).
  virtual size_t Read(int handle, uint8_t* buffer, size_t count) = 0;
  // Closes a handle from OpenRead.
  virtual void Close(int handle) = 0;
  // Replaces (or creates) a file atomically with the given bytes, a link under
  // the name treated as use says; false leaves the old file as it was, with
  // the reason in *why when it is given ("Permission denied").
  virtual bool ReplaceFile(const char* dosName, const uint8_t* bytes, size_t count,
                           LinkUse use = LinkUse::ReplaceLink, std::string* why = nullptr) = 0;
  // Find-first with attribute 0: first 8.3 regular file matching pattern (name order).
  virtual bool FindFirst(const char* pattern, char foundName[13]) = 0;
  // Find-next after FindFirst.
  virtual bool FindNext(char foundName[13]) = 0;
  // True when something other than a directory exists under the name (a file or a DOS device).
  virtual bool Exists(const char* dosName) = 0;
  // Makes a directory; false when it could not be made (it may already exist).
  virtual bool MakeDirectory(const char* dosName) = 0;
};

// Output ports: printer BIOS INT 17h, DOS character devices and data files,
// and the multiplex interrupt INT 2Fh functions 4FB1h/4FB2h.
// INT 17h status bits of a failed print: I/O error (bit 3), time-out (bit 0).
inline constexpr uint8_t kPrinterFailed = 0x08 | 0x01;

class PortServices {
 public:
  virtual ~PortServices() = default;
  // INT 17h function 02h: status byte (AH) of parallel port lpt (0-based).
  virtual uint8_t PrinterStatus(uint8_t lpt) = 0;
  // INT 17h function 00h: prints one byte; returns the status byte.
  virtual uint8_t PrinterPrint(uint8_t lpt, uint8_t byte) = 0;
  // INT 17h function 00h for each byte in turn, stopping at the first whose
  // status reports a failure; returns the status of the last byte printed.
  // A platform may take the bytes at once.
  virtual uint8_t PrinterPrintBytes(uint8_t lpt, const uint8_t* bytes, size_t count) {
    uint8_t status = 0;
    for (size_t i = 0; i < count; ++i)
      if ((status = PrinterPrint(lpt, bytes[i])) & kPrinterFailed) break;
    return status;
  }
  // End of a print job on lpt: delivers buffered bytes; false when they did not all arrive.
  virtual bool PrinterFinish(uint8_t lpt) = 0;
  // INT 21h function 3Dh, mode 2, on a DOS device name ("COM1"); handle, or 0 on error.
  virtual uint16_t OpenDevice(const char* deviceName) = 0;
  // INT 21h function 3Ch, attribute 0, on a path; handle, or 0 on error.
  virtual uint16_t CreateFile(const char* path) = 0;
  // INT 21h AX = 4407h: output status AL (0x00 not ready).
  virtual uint8_t OutputStatus(uint16_t handle) = 0;
  // INT 21h function 40h: returns the number of bytes taken, or -1 on error.
  virtual long Write(uint16_t handle, const uint8_t* bytes, size_t count) = 0;
  // INT 21h function 3Eh: false when buffered bytes could not be delivered or the close failed.
  virtual bool Close(uint16_t handle) = 0;
  // Removes a data file left incomplete by a failed send.
  virtual void RemoveFile(const char* path) = 0;
  // INT 2Fh with AX and BL; returns AX, and BL in *blOut.
  virtual uint16_t Multiplex(uint16_t ax, uint8_t bl, uint8_t* blOut) = 0;
};

// The three services a running program uses.
struct Platform {
  ConsoleServices& console;
  FileServices& files;
  PortServices& ports;
};

}  // namespace qb
