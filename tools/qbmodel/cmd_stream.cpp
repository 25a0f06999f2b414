// qbmodel stream: the bytes a send of the file's current values hands to the printer.
#include <unistd.h>

#include <cstdio>

#include "tools/qbmodel/commands.h"

namespace qb::tool {

namespace {

// Writes bytes as hex pairs, 16 to a line.
void PrintHex(const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    std::printf("%02X%s", bytes[i], (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ");
}

}  // namespace

// Refuses a file that breaks a rule; else writes the stream (raw, as hex, or
// into -o FILE). Raw bytes never go to a terminal, where they would act on it.
int StreamCommand(const Args& a) {
  const std::string& path = a.files[0];
  std::vector<uint8_t> image;
  if (!ReadValidModel(path, KindFor(a, path), image)) return kFailed;
  std::vector<uint8_t> stream = StreamOf(image, KindFor(a, path));
  if (!a.outFile.empty()) return WriteFileAtomically(a.outFile, stream) ? kOk : kFailed;
  if (a.hex) {
    PrintHex(stream);
  } else if (isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "qbmodel: not writing the binary stream to a terminal; use --hex, -o FILE "
                 "or a redirection\n");
    return kFailed;
  } else {
    std::fwrite(stream.data(), 1, stream.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace qb::tool
