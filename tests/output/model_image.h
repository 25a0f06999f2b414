// Builds small model-file images in code for the output tests: a header with
// prologue, epilogue and group names, then items with ValueEntries or ListValues.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "tests/support/model_builder.h"

namespace qbtest {
using namespace qb;

inline constexpr int kNextStored = qbtest::kLinkNextStored;  // the item stored after this one
inline constexpr int kEndOfChain = qbtest::kLinkEnd;         // nextLink 0xFFFF

struct ValueLayout {
  std::string command;  // the value's command bytes (text, or the counted bytes)
  int next = kNextStored;
  int commandSize = -1;  // ListValue area size N; -1: just large enough
};

struct ItemLayout {
  std::string keyword;
  uint8_t group = 0;
  bool list = false;
  std::vector<ValueLayout> values;
  uint16_t current = 0;
};

struct ImageLayout {
  std::string mode = "PJL";
  std::string prologue;
  std::string epilogue;
  std::vector<std::string> groups = {"GENERAL"};
  std::vector<ItemLayout> items;
};

// Item i of the layout as the shared builder takes it: commands in counted or
// text form (the length byte or the NUL makes the area just large enough).
inline qbtest::ImageItem ImageItemOf(const ItemLayout& it, size_t i, bool counted) {
  qbtest::ImageItem out{.id = static_cast<uint16_t>(i + 1),
                        .name = "Item" + std::to_string(i),
                        .group = it.group,
                        .flags = it.list ? kListKind : uint8_t{0},
                        .keyword = it.keyword,
                        .current = it.current};
  for (size_t k = 0; k < it.values.size(); ++k) {
    const ValueLayout& v = it.values[k];
    out.values.push_back({.id = static_cast<uint16_t>(k + 1),
                          .name = "V" + std::to_string(k),
                          .link = v.next,
                          .command = qbtest::InForm(v.command, counted),
                          .commandSize = v.commandSize});
  }
  return out;
}

// The image of the layout; counted chooses the form of every command field
// (either program's view is passed explicitly so a fixture can be built either way).
inline std::vector<uint8_t> BuildImage(const ImageLayout& s, bool counted) {
  qbtest::ImageModel m;
  m.printer = "TESTPRN";
  m.mode = s.mode;
  m.prologue = qbtest::InForm(s.prologue, counted);
  m.epilogue = qbtest::InForm(s.epilogue, counted);
  m.groups = s.groups;
  for (size_t i = 0; i < s.items.size(); ++i)
    m.items.push_back(ImageItemOf(s.items[i], i, counted));
  return qbtest::BuildModelImage(m).image;
}

}  // namespace qbtest
