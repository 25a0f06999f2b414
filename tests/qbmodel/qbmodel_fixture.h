// Shared helpers of the qbmodel tests: compiling sources, the sample models,
// and a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/qbmodel/compile.h"

namespace qbtest {

using Image = std::vector<uint8_t>;

// Compiles a source that must build; the errors show when it does not.
inline Image Build(const std::string& source, qb::ProgramKind kind = qb::ProgramKind::Bootdesk,
                   const std::string& path = "test.toml") {
  Image image;
  std::vector<std::string> errors;
  bool ok = qb::CompileModelSource(source, path, kind, image, errors);
  std::string all;
  for (const std::string& e : errors) all += e + "\n";
  EXPECT_TRUE(ok) << all;
  return image;
}

// The built sample model files with their program kinds.
inline std::vector<std::filesystem::path> SampleModels() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(QB_EXAMPLES_DIR)) {
    std::string ext = e.path().extension().string();
    if (ext == ".STA" || ext == ".GAP" || ext == ".STE") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline qb::ProgramKind KindOf(const std::filesystem::path& p) {
  return p.extension() == ".STE" ? qb::ProgramKind::Livedsk : qb::ProgramKind::Bootdesk;
}

inline Image ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Image(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& p, const Image& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qbmodel-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace qbtest
