// The Catalogue of model files, loading and saving the image, and the
// SelectionFile that remembers the last model file chosen.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/model_state.h"
#include "model/program_kind.h"
#include "platform/platform.h"

namespace qb {

// Fills the Catalogue from the model-file patterns, matched against the
// directory's listing (read now unless folder holds it already; no file of
// the first pattern means NoModelFiles): CatalogueOk, NoMemory or NoModelFiles.
uint8_t BuildCatalogue(Catalogue& cat, FileServices& files, FolderListing& folder,
                       std::span<const char* const> patterns);
// The same from a listing read for this catalogue alone.
uint8_t BuildCatalogue(Catalogue& cat, FileServices& files, std::span<const char* const> patterns);
// Sets ModelFileName from the first entry matching CurrentPrinterName and CurrentModeName.
void LookUpModelFile(const Catalogue& cat, ModelState& model);
// Loads ModelFileName whole and validates it: CatalogueOk, NoMemory or
// ModelFileError; why, when given, is set to one English line on failure
// (the file cannot be read, its size, or its first broken rule with the offset).
uint8_t LoadModelFile(ModelState& model, FileServices& files, ProgramKind kind,
                      std::string* why = nullptr);
// Frees the image block.
void ReleaseModelFile(ModelState& model);
// Writes the image back over ModelFileName (atomically; through a link only
// to the file that was loaded); false when it could not be written, with the
// reason in *why when it is given.
[[nodiscard]] bool SaveModelFile(const ModelState& model, FileServices& files,
                                 std::string* why = nullptr);
// Reads the SelectionFile into ModelFileName: 2 when read, else 0.
uint8_t ReadSelectionFile(ModelState& model, FileServices& files, const char* selectionFile);
// Writes ModelFileName into the SelectionFile (atomically; a link under its
// name is replaced, never written through); false when it could not be written.
[[nodiscard]] bool WriteSelectionFile(const ModelState& model, FileServices& files,
                                      const char* selectionFile);
// Frees the Catalogue table.
void FreeCatalogue(Catalogue& cat);

}  // namespace qb
