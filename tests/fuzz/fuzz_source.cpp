// Fuzz target: the model compiler's source reader, and the dump of every image
// it builds (which must build back to the same bytes). Seeded with the
// samples and the inputs kept in tests/fuzz/corpus/source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qbmodel/compile.h"
#include "tools/qbmodel/dump.h"

// Compiles the input as a source; a source that builds must dump and rebuild exactly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Pattern files are looked up beside the source: a folder that holds none.
  const std::string path = "/nonexistent-qb-fuzz/source.toml";
  std::vector<uint8_t> image;
  std::vector<std::string> errors;
  if (!qb::CompileModelSource(text, path, qb::ProgramKind::Bootdesk, image, errors)) return 0;
  std::string dumped = qb::DumpModelSource(image, qb::ProgramKind::Bootdesk);
  std::vector<uint8_t> again;
  errors.clear();
  if (!qb::CompileModelSource(dumped, path, qb::ProgramKind::Bootdesk, again, errors) ||
      again != image)
    std::abort();  // a dump that does not build back to the same bytes
  return 0;
}
