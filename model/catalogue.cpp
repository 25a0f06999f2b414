// The Catalogue of model files in the current directory, loading and saving
// the ModelFile image, and the SelectionFile holding the last model chosen.
#include "model/catalogue.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "model/folder_listing.h"
#include "model/validate.h"

namespace qb {
namespace {

// The name fields are 16 bytes; a name without a NUL fills the whole field.
constexpr size_t kNameField = 16;

// A 16-byte name field as a NUL-terminated string (at most 16 characters).
struct FieldName {
  char text[kNameField + 1];
  explicit FieldName(const char (&field)[kNameField]) {
    size_t n = strnlen(field, kNameField);
    memcpy(text, field, n);
    text[n] = '\0';
  }
};

// Reads until count bytes arrived or the stream ends; the number read.
size_t ReadFully(FileServices& files, int handle, uint8_t* buffer, size_t count) {
  size_t got = 0;
  while (got < count) {
    size_t n = files.Read(handle, buffer + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// Fills one entry from a found file: its name, then each name field that is
// read whole. A file that does not open, or ends inside a field, leaves that
// field (and those after it) zero-filled.
void FillEntry(CatalogueEntry& entry, FileServices& files, const char* found) {
  strncpy(entry.fileName, found, sizeof entry.fileName - 1);
  int handle = files.OpenRead(found);
  if (handle < 0) return;
  uint8_t field[kNameField];
  if (ReadFully(files, handle, field, kNameField) == kNameField) {
    memcpy(entry.printerName, field, kNameField);
    if (ReadFully(files, handle, field, kNameField) == kNameField)
      memcpy(entry.modeName, field, kNameField);
  }
  files.Close(handle);
}

}  // namespace

// The files of each pattern in turn, from the one listing of the directory.
uint8_t BuildCatalogue(Catalogue& cat, FileServices& files, FolderListing& folder,
                       std::span<const char* const> patterns) {
  std::vector<std::vector<std::string>> groups;
  size_t total = 0;
  try {
    const std::vector<std::string>& names = ListedNames(folder, files);
    for (const char* pattern : patterns) {
      groups.push_back(NamesMatching(names, pattern));
      if (groups.size() == 1 && groups[0].empty()) return NoModelFiles;
      total += groups.back().size();
    }
    if (groups.empty()) return NoModelFiles;
    cat.entries.assign(total, CatalogueEntry{});
  } catch (const std::bad_alloc&) {
    cat.entries.clear();
    return NoMemory;
  }
  cat.CatalogueBuilt = true;
  size_t next = 0;
  for (const std::vector<std::string>& group : groups)
    for (const std::string& name : group) FillEntry(cat.entries[next++], files, name.c_str());
  return CatalogueOk;
}

uint8_t BuildCatalogue(Catalogue& cat, FileServices& files, std::span<const char* const> patterns) {
  FolderListing folder;
  return BuildCatalogue(cat, files, folder, patterns);
}

void LookUpModelFile(const Catalogue& cat, ModelState& model) {
  FieldName printer(model.CurrentPrinterName);
  FieldName mode(model.CurrentModeName);
  for (const CatalogueEntry& entry : cat.entries) {
    if (strcmp(FieldName(entry.printerName).text, printer.text) != 0) continue;
    if (strcmp(FieldName(entry.modeName).text, mode.text) != 0) continue;
    memset(model.ModelFileName, 0, sizeof model.ModelFileName);
    memcpy(model.ModelFileName, entry.fileName, strnlen(entry.fileName, kNameField));
    return;
  }
}

uint8_t LoadModelFile(ModelState& model, FileServices& files, ProgramKind kind, std::string* why) {
  auto fail = [&](uint8_t code, const std::string& reason) {
    if (why != nullptr) *why = reason;
    return code;
  };
  ReleaseModelFile(model);
  int handle = files.OpenRead(FieldName(model.ModelFileName).text);
  if (handle < 0) return fail(ModelFileError, "cannot be opened");
  long size = files.FileSize(handle);
  // Files of 64 KiB or more do not fit the u16 size and are never loaded in part.
  if (size <= 0 || static_cast<unsigned long>(size) > kMaxModelFileSize) {
    files.Close(handle);
    return fail(ModelFileError,
                size <= 0 ? "is empty or unreadable" : "is larger than 65,535 bytes");
  }
  std::vector<uint8_t> block;
  try {
    block.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    files.Close(handle);
    return fail(NoMemory, "does not fit in memory");
  }
  size_t got = ReadFully(files, handle, block.data(), block.size());
  files.Close(handle);
  if (got != block.size()) return fail(ModelFileError, "could not be read whole");
  std::vector<ModelProblem> problems;
  if (!ValidateModelImage(ImageView(block.data(), block.size()), kind,
                          why != nullptr ? &problems : nullptr)) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "0x%X", problems.empty() ? 0u : problems[0].offset);
    return fail(ModelFileError, problems.empty() ? std::string("breaks a rule")
                                                 : std::string(offset) + ": " + problems[0].what);
  }
  model.image = std::move(block);
  model.loaded = true;
  return CatalogueOk;
}

void ReleaseModelFile(ModelState& model) {
  std::vector<uint8_t>().swap(model.image);
  model.loaded = false;
}

bool SaveModelFile(const ModelState& model, FileServices& files, std::string* why) {
  if (!model.loaded || model.image.empty() || model.image.size() > kMaxModelFileSize) {
    if (why != nullptr) *why = model.loaded ? "too large for a model file" : "no model is loaded";
    return false;
  }
  return files.ReplaceFile(FieldName(model.ModelFileName).text, model.image.data(),
                           model.image.size(), LinkUse::LoadedFileOnly, why);
}

uint8_t ReadSelectionFile(ModelState& model, FileServices& files, const char* selectionFile) {
  int handle = files.OpenRead(selectionFile);
  if (handle < 0) return 0;
  uint8_t name[kNameField];
  size_t got = ReadFully(files, handle, name, kNameField);
  files.Close(handle);
  if (got != kNameField) return 0;  // a short SelectionFile counts as absent
  memcpy(model.ModelFileName, name, kNameField);
  return 2;
}

bool WriteSelectionFile(const ModelState& model, FileServices& files, const char* selectionFile) {
  return files.ReplaceFile(selectionFile, reinterpret_cast<const uint8_t*>(model.ModelFileName),
                           sizeof model.ModelFileName, LinkUse::ReplaceLink);
}

void FreeCatalogue(Catalogue& cat) {
  std::vector<CatalogueEntry>().swap(cat.entries);
  cat.CatalogueBuilt = false;
}

}  // namespace qb
