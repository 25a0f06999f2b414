// qbmodel stream: the bytes a send of the file's current values hands to the printer.
#include <cstdio>

#include "model/image_view.h"
#include "model/model_file.h"
#include "model/validate.h"
#include "output/command_stream.h"
#include "tools/qbmodel/commands.h"

namespace qb::tool {

namespace {

// Writes bytes as hex pairs, 16 to a line.
void PrintHex(const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    std::printf("%02X%s", bytes[i], (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ");
}

}  // namespace

// Refuses a file that breaks a rule; else writes the stream (raw or as hex) to stdout.
int StreamCommand(const Args& a) {
  const std::string& path = a.files[0];
  std::vector<uint8_t> image;
  if (!ReadFile(path, image)) return kFailed;
  ImageView view(image.data(), image.size());
  ProgramKind kind = KindFor(a, path);
  std::vector<ModelProblem> problems;
  if (!ValidateModelImage(view, kind, &problems)) {
    std::fprintf(stderr, "qbmodel: %s: not a valid model file", path.c_str());
    if (!problems.empty())
      std::fprintf(stderr, " (offset 0x%X: %s)", problems[0].offset, problems[0].what.c_str());
    std::fprintf(stderr, "; run qbmodel check for every problem\n");
    return kFailed;
  }
  std::vector<uint8_t> stream;
  BuildCommandStream(view, ModeNameOf(view), kind, CountLastItemIndex(view),
                     [&](std::span<const uint8_t> piece) {
                       stream.insert(stream.end(), piece.begin(), piece.end());
                     });
  if (a.hex)
    PrintHex(stream);
  else
    std::fwrite(stream.data(), 1, stream.size(), stdout);
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace qb::tool
