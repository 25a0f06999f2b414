// Every model file cut short anywhere inside its items is refused with
// ModelFileError; run under AddressSanitizer this also shows that loading and
// checking never read past the bytes that were loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/catalogue.h"
#include "model/model_file.h"
#include "tests/model/fixture.h"
#include "tests/support/mem_files.h"

namespace {

using namespace qb;
using namespace qbtest;

// First byte after the stored items of a well-formed image.
size_t ItemsEnd(const ImageView& v) {
  Pos item = FirstItem(v);
  for (uint16_t i = 0; i < ItemCountOf(v); ++i) item = NextStoredItem(v, item);
  return item;
}

// Walks everything a program reads in a loaded image.
void WalkAll(ImageView v) {
  for (uint32_t n = 0; ItemAt(v, n) != kNone && n < 1000; ++n) {
    Pos item = ItemAt(v, n);
    for (uint32_t k = 0; k < ValueCountOf(v, item); ++k)
      CommandBytesOf(v, item, ValueAt(v, item, k), true);
    PatternBytesOf(v, FindPatternRecord(v, item));
  }
}

// Loads every cut of the image and checks the result.
void CheckCuts(const std::string& label, const std::vector<uint8_t>& image, ProgramKind kind) {
  MemFiles files;
  ModelState model;
  memcpy(model.ModelFileName, "CUT.STA", 8);
  files.files["CUT.STA"] = image;
  ASSERT_EQ(LoadModelFile(model, files, kind), CatalogueOk) << label << " does not load whole";
  size_t end = ItemsEnd(model.View());
  for (size_t cut = 0; cut < image.size(); ++cut) {
    files.files["CUT.STA"].assign(image.begin(), image.begin() + cut);
    uint8_t code = LoadModelFile(model, files, kind);
    if (cut < end) {
      ASSERT_EQ(code, ModelFileError) << label << " cut at " << cut;
    } else if (code == CatalogueOk) {
      WalkAll(model.View());  // cut among trailing pattern records: still safe to use
    }
  }
}

TEST(Truncation, FixturesCutAnywhereAreRefused) {
  CheckCuts("rich escape-code fixture", BuildModelImage(RichModel("Gap setting")).image,
            ProgramKind::Bootdesk);
  CheckCuts("rich text fixture", BuildModelImage(RichModel("PJL")).image, ProgramKind::Livedsk);
  CheckCuts("one-item fixture", BuildModelImage(ChainModel(1)).image, ProgramKind::Livedsk);
}

TEST(Truncation, SampleModelsCutAnywhereAreRefused) {
  std::filesystem::path dir = QB_EXAMPLES_DIR;
  std::vector<std::filesystem::path> samples;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (ext == ".STA" || ext == ".GAP" || ext == ".STE") samples.push_back(e.path());
  }
  if (samples.empty()) GTEST_SKIP() << "no sample models in " << dir;
  for (const auto& path : samples) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> image(std::istreambuf_iterator<char>(in), {});
    std::string ext = path.extension().string();
    ProgramKind kind =
        (ext == ".STE" || ext == ".ste") ? ProgramKind::Livedsk : ProgramKind::Bootdesk;
    CheckCuts(path.filename().string(), image, kind);
  }
}

}  // namespace
