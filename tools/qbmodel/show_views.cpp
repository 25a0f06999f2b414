// qbmodel show's other views: only the items off their defaults (--changed),
// the chain as a profile (--profile), and the settings as JSON (--json).
#include <cstdio>
#include <string>

#include "model/gb2312.h"
#include "model/image_view.h"
#include "model/model_file.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/json_out.h"
#include "tools/qbmodel/profile.h"
#include "tools/qbmodel/settings_diff.h"
#include "tools/qbmodel/settings_edit.h"

namespace qb::tool {

namespace {

// True when item is among items.
bool Holds(const std::vector<Pos>& items, Pos item) {
  for (Pos i : items)
    if (i == item) return true;
  return false;
}

// The show listing cut to the items off their defaults.
std::string ChangedListing(const ImageView& v, bool all) {
  std::vector<Pos> changed = ChangedItems(v, all), chain = ChainItems(v);
  std::string out;
  for (Pos item : changed) out += (Holds(chain, item) ? "" : "# ") + ItemLine(v, item) + "\n";
  return out;
}

// One item as a JSON object.
void ItemJson(JsonWriter& j, const ImageView& v, Pos item, size_t position, bool onChain) {
  j.Open('{').Text("name", Gb2312ToUtf8(ItemNameOf(v, item)));
  if (onChain)
    j.Number("position", position);
  else
    j.Null("position");
  j.Text("value", Gb2312ToUtf8(ValueNameOf(v, CurrentValueOf(v, item))));
  j.Text("default", Gb2312ToUtf8(ValueNameOf(v, ValueAt(v, item, DefaultIndexOf(v, item)))));
  j.Bool("changed", CurrentIndexOf(v, item) != DefaultIndexOf(v, item));
  j.Open('[', "values");
  for (uint16_t k = 0; k < ValueCountOf(v, item); ++k)
    j.Text("", Gb2312ToUtf8(ValueNameOf(v, ValueAt(v, item, k))));
  j.Close().Close();
}

// The settings as one JSON object: the chain's items, then (with all) the others.
std::string SettingsJson(const ImageView& v, const std::string& path, ProgramKind kind,
                         const Args& a) {
  JsonWriter j;
  j.Open('{')
      .Text("file", path)
      .Text("program", kind == ProgramKind::Livedsk ? "livedsk" : "bootdesk");
  j.Text("printer", Gb2312ToUtf8(PrinterNameOf(v))).Text("mode", Gb2312ToUtf8(ModeNameOf(v)));
  std::vector<Pos> chain = ChainItems(v), changed = ChangedItems(v, a.all);
  j.Open('[', "items");
  for (size_t i = 0; i < chain.size(); ++i)
    if (!a.changed || Holds(changed, chain[i])) ItemJson(j, v, chain[i], i + 1, true);
  if (a.all)
    for (Pos item : StoredItems(v))
      if (!Holds(chain, item) && (!a.changed || Holds(changed, item)))
        ItemJson(j, v, item, 0, false);
  return j.Close().Close().Done();
}

// Writes text to standard output; the status.
int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace

int ShowViewCommand(const Args& a) {
  const std::string& path = a.files[0];
  std::vector<uint8_t> image;
  if (!ReadValidModel(path, KindFor(a, path), image)) return kFailed;
  ImageView view(image.data(), image.size());
  if (a.json) return Print(SettingsJson(view, path, KindFor(a, path), a));
  if (!a.profile) return Print(ChangedListing(view, a.all));
  std::string text, error;
  size_t slash = path.rfind('/');
  if (WriteProfile(view, slash == std::string::npos ? path : path.substr(slash + 1), a.changed,
                   text, error))
    return Print(text);
  std::fprintf(stderr, "qbmodel: %s: %s\n", path.c_str(), error.c_str());
  return kFailed;
}

}  // namespace qb::tool
