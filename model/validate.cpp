// Checks a model-file image against the rules of the format: stored layout,
// links, indices, NUL-terminated fields, command forms, identifiers and the
// absence of any loop that a choice of values could make in the ItemChain.
#include "model/validate.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "model/model_state.h"

namespace qb {
namespace {

// Collects the broken rules while the image is checked.
class Checker {
 public:
  Checker(const ImageView& v, ProgramKind kind, std::vector<ModelProblem>* out)
      : v_(v), out_(out), escape_(IsEscapeCodeMode(ModeNameOf(v), kind)) {}

  // Runs every check; true when none failed.
  bool Run();

 private:
  // An item as stored: its head and where the offsets of its values'
  // nextLink fields are in links_ (from firstLink, linkCount of them).
  struct StoredItem {
    Pos head;
    size_t firstLink, linkCount;
  };

  // Records one broken rule at a file offset.
  void Fail(size_t offset, const std::string& what) {
    ok_ = false;
    if (out_) out_->push_back({static_cast<uint32_t>(offset), what});
  }
  // A name or text field must hold its NUL within its bytes.
  void NeedNul(size_t offset, size_t field, const char* name) {
    if (!v_.HasNul(offset, field)) Fail(offset, std::string(name) + ": no NUL within its field");
  }
  // A command field in the file's form: counted (L at most field - 1) or text.
  void CheckCommand(size_t offset, size_t field, const char* name);
  // Header names, group names, prologue and epilogue.
  void CheckHeader();
  // Checks one stored item; false when its extent leaves the image.
  bool CheckItem(Pos item, StoredItem& stored);
  // One ValueEntry or ListValue: its id, name and command.
  void CheckValue(Pos value, bool list);
  // Every nextLink is 0xFFFF or the head of a stored item; notes where each
  // leads for CheckNoLoop.
  void CheckLinks();
  // No loop can be reached from the first item over any value's link.
  void CheckNoLoop();
  // The index in items_ of the item whose head is at offset head, or -1.
  long IndexOfHead(Pos head) const;

  const ImageView& v_;
  std::vector<ModelProblem>* out_;
  bool escape_;
  bool ok_ = true;
  // The items in file order, so their heads increase; the nextLink field
  // offsets of all their values; the ids of the values of the item being
  // checked (a file of 64 KiB holds a few thousand values at most, so a
  // search of them stays short).
  std::vector<StoredItem> items_;
  std::vector<Pos> links_;
  std::vector<long> linkTargets_;  // per link, the index of its item, -1 for none
  std::vector<uint16_t> valueIds_;
};

void Checker::CheckCommand(size_t offset, size_t field, const char* name) {
  if (escape_) {
    if (field == 0) {
      Fail(offset, std::string(name) + ": no room for the length byte");
    } else if (v_.U8(offset) > field - 1) {
      Fail(offset, std::string(name) + ": counted length " + std::to_string(v_.U8(offset)) +
                       " exceeds the field (at most " + std::to_string(field - 1) + ")");
    }
  } else {
    NeedNul(offset, field, name);
  }
}

void Checker::CheckHeader() {
  NeedNul(kPrinterNameOff, kNameFieldSize, "printerName");
  NeedNul(kModeNameOff, kNameFieldSize, "modeName");
  CheckCommand(kPrologueOff, kFrameFieldSize, "prologue");
  CheckCommand(kEpilogueOff, kFrameFieldSize, "epilogue");
  for (uint32_t g = 0; g < kGroupCount; ++g)
    NeedNul(kGroupNamesOff + kNameFieldSize * g, kNameFieldSize, "groupNames");
}

void Checker::CheckValue(Pos value, bool list) {
  uint16_t id = ValueIdOf(v_, value);
  if (id == 0xFFFF) Fail(value + kValueIdOff, "valueId: 0xFFFF is not allowed");
  if (std::find(valueIds_.begin(), valueIds_.end(), id) != valueIds_.end())
    Fail(value + kValueIdOff, "valueId: not unique within its item");
  else
    valueIds_.push_back(id);
  NeedNul(value + kValueNameOff, kNameFieldSize, "value displayName");
  if (list)
    CheckCommand(value + kListCommandOff, v_.U8(value + kListCommandSizeOff), "ListValue command");
  else
    CheckCommand(value + kEntryCommandOff, kEntryCommandSize, "ValueEntry command");
}

bool Checker::CheckItem(Pos item, StoredItem& stored) {
  stored.head = item;
  stored.firstLink = links_.size();
  stored.linkCount = 0;
  if (!v_.InRange(item, kItemHeadSize)) {
    Fail(item, "SettingItem head reaches past the end of the file");
    return false;
  }
  uint16_t id = ItemIdOf(v_, item);
  if (id == 0xFFFF) Fail(item + kItemIdOff, "itemId: 0xFFFF is not allowed");
  NeedNul(item + kItemNameOff, kNameFieldSize, "item displayName");
  if (GroupOf(v_, item) >= kGroupCount) Fail(item + kItemGroupOff, "group: not below 10");
  NeedNul(item + kItemKeywordOff, kKeywordSize, "keyword");
  NeedNul(item + kItemHelpOff, kHelpSize, "helpText");
  uint16_t count = ValueCountOf(v_, item);
  if (count == 0) Fail(item + kValueCountOff, "valueCount: must be at least 1");
  if (CurrentIndexOf(v_, item) >= count)
    Fail(item + kCurrentIndexOff, "currentIndex: not below valueCount");
  if (DefaultIndexOf(v_, item) >= count)
    Fail(item + kDefaultIndexOff, "defaultIndex: not below valueCount");

  bool list = IsListKind(v_, item);
  valueIds_.clear();
  Pos value = item + kItemHeadSize;
  for (uint32_t k = 0; k < count; ++k) {
    size_t size = kValueEntrySize;
    if (list) {
      if (!v_.InRange(value, kListValueHeadSize)) {
        Fail(value, "ListValue reaches past the end of the file");
        return false;
      }
      size = kListValueHeadSize + v_.U8(value + kListCommandSizeOff);
    }
    if (!v_.InRange(value, size)) {
      Fail(value, list ? "ListValue command area reaches past the end of the file"
                       : "ValueEntry reaches past the end of the file");
      return false;
    }
    CheckValue(value, list);
    links_.push_back(value + kNextLinkOff);
    ++stored.linkCount;
    value += static_cast<Pos>(size);
  }
  return true;
}

void Checker::CheckLinks() {
  linkTargets_.assign(links_.size(), -1);
  for (size_t i = 0; i < items_.size(); ++i) {
    const StoredItem& it = items_[i];
    for (size_t k = 0; k < it.linkCount; ++k) {
      Pos field = links_[it.firstLink + k];
      uint16_t link = v_.U16(field);
      if (link == kNoLink) continue;
      // Most links lead to the next item: look there before searching.
      bool next = i + 1 < items_.size() && items_[i + 1].head == link;
      long to = next ? static_cast<long>(i + 1) : IndexOfHead(link);
      linkTargets_[it.firstLink + k] = to;
      if (to < 0) Fail(field, "nextLink: not the offset of a SettingItem");
    }
  }
}

// Depth-first search from the first item over every value's link; a link back
// to an item still on the search path closes a loop.
void Checker::CheckNoLoop() {
  enum : uint8_t { kUnseen, kOnPath, kDone };
  std::vector<uint8_t> state(items_.size(), kUnseen);
  struct Frame {
    size_t item;
    size_t next;  // next link field to follow
  };
  std::vector<Frame> stack;
  stack.push_back({0, 0});
  state[0] = kOnPath;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const StoredItem& it = items_[f.item];
    if (f.next == it.linkCount) {
      state[f.item] = kDone;
      stack.pop_back();
      continue;
    }
    size_t link = it.firstLink + f.next++;
    Pos field = links_[link];
    long found = linkTargets_[link];
    if (found < 0) continue;
    size_t to = static_cast<size_t>(found);
    if (state[to] == kOnPath) {
      Fail(field, "nextLink: closes a loop in the ItemChain");
    } else if (state[to] == kUnseen) {
      state[to] = kOnPath;
      stack.push_back({to, 0});
    }
  }
}

long Checker::IndexOfHead(Pos head) const {
  auto at = std::lower_bound(items_.begin(), items_.end(), head,
                             [](const StoredItem& it, Pos h) { return it.head < h; });
  return at != items_.end() && at->head == head ? at - items_.begin() : -1;
}

bool Checker::Run() {
  if (v_.size() > kMaxModelFileSize) Fail(kMaxModelFileSize, "file is 64 KiB or larger");
  if (!v_.InRange(0, kFirstItemOff + kItemHeadSize)) {
    Fail(v_.size(), "file is shorter than the header and one SettingItem head");
    return false;
  }
  CheckHeader();
  uint16_t count = ItemCountOf(v_);
  if (count == 0) Fail(kItemCountOff, "itemCount: must be at least 1");

  Pos item = FirstItem(v_);
  for (uint32_t i = 0; i < count; ++i) {
    StoredItem stored;
    if (!CheckItem(item, stored)) return false;  // later items cannot be found
    uint16_t id = ItemIdOf(v_, item);
    bool seen = std::any_of(items_.begin(), items_.end(),
                            [&](const StoredItem& it) { return ItemIdOf(v_, it.head) == id; });
    if (seen) Fail(item + kItemIdOff, "itemId: not unique in the file");
    items_.push_back(stored);
    item = NextStoredItem(v_, item);
  }
  if (items_.empty()) return false;
  CheckLinks();
  CheckNoLoop();
  return ok_;
}

}  // namespace

bool ValidateModelImage(const ImageView& v, ProgramKind kind, std::vector<ModelProblem>* problems) {
  Checker checker(v, kind, problems);
  return checker.Run();
}

}  // namespace qb
