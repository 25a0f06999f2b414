// Shared helpers of the qbmodel tests: compiling sources, the sample models,
// and reading and writing whole files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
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

struct RunResult {
  int status;
  std::string out, err;
};

// Runs qbmodel with arguments (already shell-quoted where needed) and
// environment settings ("NAME=VALUE "), capturing its output in files of dir.
inline RunResult Qbmodel(const TempDir& dir, const std::string& args, const std::string& env = "") {
  std::string out = dir / "stdout", err = dir / "stderr";
  std::string cmd = env + std::string(QBMODEL_BIN) + " " + args + " >" + out + " 2>" + err;
  int raw = std::system(cmd.c_str());
  Image o = ReadAll(out), e = ReadAll(err);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(o.begin(), o.end()),
          std::string(e.begin(), e.end())};
}

// A text quoted for the shell.
inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace qbtest
