// The screen warnings of check: names the selection screen never lists or
// drops, texts with control bytes, and a mode name that runs into the
// header's next label.
#include "tools/qbmodel/check_warnings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>

#include "model/catalogue.h"
#include "model/gb2312.h"
#include "model/image_view.h"
#include "model/model_file.h"
#include "platform/host/files/host_files.h"

namespace qb::tool {

namespace {

// Room the header gives the mode name before its next label.
constexpr size_t kModeNameRoom = 11;
// Names the selection screen lists at most.
constexpr size_t kListedNames = 10;

// "0x1B" for a byte.
std::string HexByte(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

// Warns when a shown text holds a control byte, which the screen acts on
// instead of showing.
void CheckControlBytes(std::vector<Warning>& out, uint32_t offset, std::string_view text,
                       const std::string& field) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      out.push_back({true, static_cast<uint32_t>(offset + i),
                     field + ": control byte " + HexByte(b) +
                         " (the screen acts on it instead of showing it)"});
      return;
    }
  }
}

// "item 3 '纸张'" (or "item 3" when it has no name) for messages.
std::string ItemLabel(const ImageView& v, Pos item, size_t n) {
  std::string label = "item " + std::to_string(n);
  std::string_view name = ItemNameOf(v, item);
  return name.empty() ? label : label + " '" + Gb2312ToUtf8(name) + "'";
}

// Texts of every stored item and its values.
void CheckItemTexts(std::vector<Warning>& out, const ImageView& v) {
  Pos item = FirstItem(v);
  for (uint16_t n = 0; n < ItemCountOf(v) && item != kNone; ++n) {
    std::string label = ItemLabel(v, item, n + 1u);
    CheckControlBytes(out, item + kItemNameOff, ItemNameOf(v, item), label + " displayName");
    std::string_view help = HelpTextOf(v, item);
    CheckControlBytes(out, item + kItemHelpOff, help, label + " helpText");
    for (uint16_t k = 0; k < ValueCountOf(v, item); ++k) {
      Pos value = ValueAt(v, item, k);
      CheckControlBytes(out, value + kValueNameOff, ValueNameOf(v, value),
                        label + " value " + std::to_string(k + 1u) + " displayName");
    }
    item = NextStoredItem(v, item);
  }
}

// The distinct non-empty printer names of the folder's model files, in the
// order the selection screen offers them.
std::vector<std::string> FolderPrinters(const std::string& folder, ProgramKind kind) {
  HostFiles files(folder);
  Catalogue cat;
  std::vector<std::string> names;
  if (BuildCatalogue(cat, files, ModelFilePatterns(kind)) != CatalogueOk) return names;
  std::set<std::string> seen;
  for (const CatalogueEntry& e : cat.entries) {
    std::string name(e.printerName, strnlen(e.printerName, sizeof e.printerName));
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  }
  FreeCatalogue(cat);
  return names;
}

// Warns when the folder holds more printers than the selection screen lists.
void CheckFolder(std::vector<Warning>& out, const std::string& path, const ImageView& v,
                 ProgramKind kind) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::vector<std::string> printers = FolderPrinters(folder.empty() ? "." : folder.string(), kind);
  if (printers.size() <= kListedNames) return;
  std::string mine(PrinterNameOf(v));
  bool listed = false;
  for (size_t i = 0; i < kListedNames; ++i) listed = listed || printers[i] == mine;
  out.push_back({false, 0,
                 "its folder holds " + std::to_string(printers.size()) +
                     " printers and only the first ten are listed; this file's printer '" +
                     Gb2312ToUtf8(mine) + "' is " + (listed ? "among them" : "not among them")});
}

}  // namespace

// Every warning for one valid file, file-level ones first.
std::vector<Warning> ScreenWarnings(const std::string& path, std::vector<uint8_t>& image,
                                    ProgramKind kind) {
  std::vector<Warning> out;
  ImageView v(image.data(), image.size());
  std::string name = std::filesystem::path(path).filename().string();
  if (!FitsDos83(name))
    out.push_back(
        {false, 0, "the name '" + name + "' is not a DOS 8.3 name, so the programs never list it"});
  CheckFolder(out, path, v, kind);
  CheckControlBytes(out, kPrinterNameOff, PrinterNameOf(v), "printerName");
  std::string_view mode = ModeNameOf(v);
  CheckControlBytes(out, kModeNameOff, mode, "modeName");
  if (mode.size() > kModeNameRoom)
    out.push_back({true, kModeNameOff,
                   "modeName: " + std::to_string(mode.size()) +
                       " bytes; beyond 11 it runs into the header's next label"});
  CheckItemTexts(out, v);
  return out;
}

}  // namespace qb::tool
