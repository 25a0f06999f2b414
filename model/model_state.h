// Program-wide state of the model-file subsystem: the loaded image, the names
// in use, the Catalogue of model files and the listing of the current
// directory it is made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/image_view.h"

namespace qb {

// Result codes of loading and selection; a non-zero code ends the program with
// the message of the same number (none for 3).
enum ResultCode : uint8_t {
  CatalogueOk = 0,
  NoMemory = 1,
  ModelFileError = 2,
  SelectionCancelled = 3,
  NoModelFiles = 7,
};

// Model files are below 64 KiB: the size is a u16.
inline constexpr size_t kMaxModelFileSize = 0xFFFF;

struct CatalogueEntry {
  char printerName[16];
  char modeName[16];
  char fileName[16];
};

struct Catalogue {
  std::vector<CatalogueEntry> entries;  // CatalogueCount == entries.size()
  bool CatalogueBuilt = false;
};

// The files of the current directory as find-first lists them (8.3 regular
// files, in its order), read once and kept for every list made from them.
struct FolderListing {
  std::vector<std::string> names;
  bool read = false;  // names hold the directory as last read
};

struct ModelState {
  char ModelFileName[16] = {};
  char CurrentPrinterName[16] = {};
  char CurrentModeName[16] = {};
  std::vector<uint8_t> image;  // the ModelFile image, exactly as read from disk
  bool loaded = false;

  // The bounds-checked view of the loaded image (empty when nothing is loaded).
  ImageView View() { return ImageView(image.data(), image.size()); }
};

}  // namespace qb
