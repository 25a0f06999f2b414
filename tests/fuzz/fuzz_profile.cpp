// Fuzz target: the profile reader (apply --from), and applying what it
// accepts to a small model whose names repeat; the profile of the result must
// read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/image_view.h"
#include "tools/qbmodel/compile.h"
#include "tools/qbmodel/profile.h"

namespace {

// A model of printer "T", mode "CODEX": items a, a and b=c, two values named v.
const std::vector<uint8_t>& Model() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> out;
    std::vector<std::string> errors;
    qb::CompileModelSource(
        "printerName = \"T\"\nmodeName = \"CODEX\"\n"
        "[[item]]\nlabel = \"x\"\ndisplayName = \"a\"\n"
        "values = [ { displayName = \"v\" }, { displayName = \"v\" }, { displayName = \"1\" } ]\n"
        "[[item]]\nlabel = \"y\"\ndisplayName = \"a\"\n"
        "values = [ { displayName = \"p\", link = \"end\" }, { displayName = \"q\" } ]\n"
        "[[item]]\nlabel = \"z\"\ndisplayName = \"b=c\"\n"
        "values = [ { displayName = \"2\" }, { displayName = \"打印\" } ]\n",
        "fuzz.toml", qb::ProgramKind::Bootdesk, out, errors);
    return out;
  }();
  return image;
}

}  // namespace

// Parses the input as a profile; one that parses is applied, and the result's
// own profile must parse again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  qb::tool::Profile profile;
  std::string error;
  if (!qb::tool::ParseProfile(text, "fuzz.toml", profile, error)) return 0;
  std::vector<uint8_t> image = Model();
  qb::ImageView v(image.data(), image.size());
  profile.printer = "T";
  profile.mode = "CODEX";
  qb::tool::ApplyProfile(v, profile, "fuzz.toml", error);
  std::string written;
  qb::tool::Profile again;
  if (qb::tool::WriteProfile(v, "M.STA", false, written, error) &&
      !qb::tool::ParseProfile(written, "again.toml", again, error))
    std::abort();  // a written profile that does not read back
  return 0;
}
