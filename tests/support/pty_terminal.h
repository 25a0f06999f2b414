// A pseudo-terminal of a given size for painting tests: the display writes
// to its slave side, the test reads every byte from the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qbtest {

class PtyTerminal {
 public:
  PtyTerminal(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    out_ = fdopen(slave_, "w");
    in_ = fdopen(dup(slave_), "r");
  }
  ~PtyTerminal() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (master_ >= 0) close(master_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool Ok() const { return out_ != nullptr && in_ != nullptr; }
  FILE* Out() const { return out_; }
  FILE* In() const { return in_; }
  // Every byte that arrived until none came for quietMs.
  std::string Drain(int quietMs = 50) {
    std::string bytes;
    char buffer[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, quietMs) > 0) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

 private:
  int master_ = -1, slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
};

}  // namespace qbtest
