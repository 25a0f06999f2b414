// Writes well-formed model images into a directory, as seeds for fuzz_model.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/model/fixture.h"

// Writes one image; false when the file could not be written.
static bool WriteSeed(const std::string& dir, const char* name, const std::vector<uint8_t>& image) {
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIRECTORY\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = WriteSeed(dir, "seed-gap.bin", qbtest::ImageOf(qbtest::RichModel("Gap setting"))) &&
            WriteSeed(dir, "seed-codexk.bin", qbtest::ImageOf(qbtest::RichModel("CODEX-K"))) &&
            WriteSeed(dir, "seed-text.bin", qbtest::ImageOf(qbtest::RichModel("PJL"))) &&
            WriteSeed(dir, "seed-one.bin", qbtest::ImageOf(qbtest::ChainModel(1))) &&
            WriteSeed(dir, "seed-chain.bin", qbtest::ImageOf(qbtest::ChainModel(6)));
  return ok ? 0 : 1;
}
