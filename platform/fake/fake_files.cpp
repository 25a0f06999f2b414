// In-memory DOS file services that follow the host's name rules.
#include "platform/fake/fake_files.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_rules.h"

namespace qb {
namespace {

// The keys of a map or the members of a set, as a list of names.
template <typename Container>
std::vector<std::string> NamesOf(const Container& c) {
  std::vector<std::string> names;
  for (const auto& entry : c) {
    // A map entry gives its key; a set element is itself the name.
    if constexpr (requires { entry.first; }) {
      names.push_back(entry.first);
    } else {
      names.push_back(entry);
    }
  }
  return names;
}

// The parts of a DOS name split at '\' or '/'.
std::vector<std::string> PartsOf(const std::string& dosName) {
  // Starting with one empty part keeps back() valid, and an empty name or a trailing separator
  // gives an empty part: "A\" splits into "A" and "".
  std::vector<std::string> parts(1);
  for (char c : dosName) {
    if (c == '\\' || c == '/') {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

// The same name with '/' written as '\', as the names are kept.
std::string Normalised(const std::string& dosName) {
  std::string out = dosName;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

}  // namespace

std::string FakeFiles::RealFile(const std::string& dosName) const {
  std::string name = Normalised(dosName);
  // An exact key wins before the looser match, so two keys that differ only in case can each still
  // be reached.
  return files.count(name) ? name : PickRealName(NamesOf(files), name);
}

std::string FakeFiles::RealDirectory(const std::string& dosName) const {
  std::string name = Normalised(dosName);
  return directories.count(name) ? name : PickRealName(NamesOf(directories), name);
}

bool FakeFiles::CanCreate(const std::string& dosName) const {
  std::vector<std::string> parts = PartsOf(dosName);
  // One directory level at most: "DIR\F" has two parts and may pass, "A\B\C" has three and is
  // refused.
  if (dosName.empty() || parts.size() > 2) return false;
  for (const std::string& part : parts)
    if (part.empty() || IsDosDeviceName(part)) return false;
  // Files and directories share one set of names, so either kind blocks the other.
  if (!RealFile(dosName).empty() || !RealDirectory(dosName).empty()) return false;
  return parts.size() == 1 || !RealDirectory(parts[0]).empty();
}

FakeFiles::Handle* FakeFiles::Find(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= handles_.size()) return nullptr;
  Handle& h = handles_[static_cast<size_t>(handle)];
  // A handle whose file was erased from files counts as not open. The pointer goes into handles_,
  // so it must not be kept across an OpenRead, which may move the elements.
  return h.open && files.count(h.name) ? &h : nullptr;
}

int FakeFiles::OpenRead(const char* dosName) {
  std::string real = RealFile(dosName ? dosName : "");
  if (real.empty()) return -1;
  // The handle is the index of this entry. Close only clears its flag, so numbers are not reused
  // and an old handle cannot reach a later file.
  handles_.push_back(Handle{real});
  return static_cast<int>(handles_.size() - 1);
}

long FakeFiles::FileSize(int handle) {
  Handle* h = Find(handle);
  return h ? static_cast<long>(files[h->name].size()) : -1;
}

size_t FakeFiles::Read(int handle, uint8_t* buffer, size_t count) {
  Handle* h = Find(handle);
  if (h == nullptr) return 0;
  const std::vector<uint8_t>& data = files[h->name];
  // The file may have been replaced by a shorter one since the last read; testing pos first keeps
  // the unsigned subtraction from wrapping. With 10 bytes, pos 8 and count 4, n is 2, and the next
  // read gives 0.
  size_t n = h->pos < data.size() ? std::min(count, data.size() - h->pos) : 0;
  if (n > 0) memcpy(buffer, data.data() + h->pos, n);
  h->pos += n;
  return n;
}

void FakeFiles::Close(int handle) {
  if (Handle* h = Find(handle)) h->open = false;
}

bool FakeFiles::ReplaceFile(const char* dosName, const uint8_t* bytes, size_t count, LinkUse,
                            std::string* why) {
  std::string name = dosName ? dosName : "";
  if (failReplace) {
    if (why != nullptr) *why = "Permission denied";
    return false;
  }
  // An existing file keeps the spelling of its key, so saving under another case adds no second
  // entry.
  std::string real = RealFile(name);
  if (real.empty()) {
    if (!CanCreate(name)) return false;
    real = Normalised(name);
  }
  files[real].assign(bytes, bytes + count);
  return true;
}

bool FakeFiles::FindFirst(const char* pattern, char foundName[13]) {
  std::string pat = pattern ? pattern : "";
  ++listings;
  found_.clear();
  next_ = 0;
  // Matches are gathered here at once, so later changes to files do not disturb a listing in
  // progress.
  for (const std::string& name : listed.empty() ? NamesOf(files) : listed)
    if (FitsDos83(name) && !IsDosDeviceName(name) && DosPatternMatches(pat, name))
      found_.push_back(name);
  return FindNext(foundName);
}

bool FakeFiles::FindNext(char foundName[13]) {
  if (next_ >= found_.size()) return false;
  memset(foundName, 0, 13);
  // Twelve bytes hold 8 + 1 + 3 characters; the thirteenth stays zero as the terminator.
  memcpy(foundName, found_[next_].data(), std::min<size_t>(found_[next_].size(), 12));
  ++next_;
  return true;
}

bool FakeFiles::Exists(const char* dosName) {
  std::string name = dosName ? dosName : "";
  if (name.empty()) return false;
  // A device as the last part exists whatever directory precedes it, so files are not consulted.
  if (IsDosDeviceName(PartsOf(name).back())) return true;
  return !RealFile(name).empty();
}

bool FakeFiles::MakeDirectory(const char* dosName) {
  std::string name = dosName ? dosName : "";
  if (!CanCreate(name)) return false;
  directories.insert(Normalised(name));
  return true;
}

}  // namespace qb
