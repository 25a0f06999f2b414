// Test rig for the screens: model images built in code, a fake console and
// ports, host file services on a fresh temporary directory, and a Program.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/program.h"
#include "model/gb2312.h"
#include "model/model_file.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_ports.h"
#include "platform/host/host_files.h"

namespace qbs {

// A value of a test item; next: -2 the item stored next, -1 end of chain, else an item index.
struct Val {
  uint16_t id;
  std::string name;
  int next = -2;
};

struct Item {
  uint16_t id;
  std::string name;
  std::vector<Val> values;
  uint16_t current = 0;
  uint8_t flags = 0;
  std::string help = "Help";
};

struct Model {
  std::string printer = "P1";
  std::string mode = "CODEX";
  std::vector<Item> items;

  // The model-file image: header, then the items with ValueEntries or ListValues.
  std::vector<uint8_t> Build() const {
    std::vector<uint32_t> at;
    uint32_t size = qb::kFirstItemOff;
    for (const Item& it : items) {
      at.push_back(size);
      uint32_t each = (it.flags & qb::kListKind) ? qb::kListValueHeadSize + 1 : 36;
      size += qb::kItemHeadSize + each * static_cast<uint32_t>(it.values.size());
    }
    std::vector<uint8_t> img(size, 0);
    auto text = [&](uint32_t off, const std::string& s, size_t field) {
      std::memcpy(img.data() + off, s.data(), s.size() < field ? s.size() : field - 1);
    };
    auto u16 = [&](uint32_t off, uint32_t v) {
      img[off] = static_cast<uint8_t>(v);
      img[off + 1] = static_cast<uint8_t>(v >> 8);
    };
    text(qb::kPrinterNameOff, printer, 16);
    text(qb::kModeNameOff, mode, 16);
    u16(qb::kItemCountOff, static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      uint32_t h = at[i];
      u16(h + qb::kItemIdOff, it.id);
      text(h + qb::kItemNameOff, it.name, 16);
      img[h + qb::kItemFlagsOff] = it.flags;
      text(h + qb::kItemKeywordOff, "KEY", 32);
      text(h + qb::kItemHelpOff, it.help, 160);
      u16(h + qb::kValueCountOff, static_cast<uint32_t>(it.values.size()));
      u16(h + qb::kCurrentIndexOff, it.current);
      uint32_t v = h + qb::kItemHeadSize;
      for (const Val& val : it.values) {
        u16(v + qb::kValueIdOff, val.id);
        text(v + qb::kValueNameOff, val.name, 16);
        int next = val.next == -2 ? static_cast<int>(i + 1) : val.next;
        bool end = next < 0 || next >= static_cast<int>(items.size());
        u16(v + qb::kNextLinkOff, end ? 0xFFFF : at[next]);
        if (it.flags & qb::kListKind) {
          img[v + qb::kListCommandSizeOff] = 1;
          v += qb::kListValueHeadSize + 1;
        } else {
          v += 36;
        }
      }
    }
    return img;
  }
};

// n items chained in storage order: id 100 + i, name "Item<i>", values "On"
// (on to the next item) and "Off" (ends the chain).
inline Model Chain(int n) {
  Model m;
  for (int i = 0; i < n; ++i)
    m.items.push_back({static_cast<uint16_t>(100 + i),
                       "Item" + std::to_string(i),
                       {{1, "On"}, {2, "Off", -1}},
                       0,
                       0,
                       "Help of item " + std::to_string(i)});
  return m;
}

// The GB2312 bytes of a UTF-8 text.
inline std::string G(const char* utf8) {
  return qb::Gb(utf8);
}

// A fresh temporary directory, removed with its files at the end.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/qb-screens-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() {
    if (DIR* d = opendir(path_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          unlink((path_ + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Has(const std::string& name) const {
    return access((path_ + "/" + name).c_str(), F_OK) == 0;
  }

 private:
  std::string path_;
};

// The fake platform with a Program on it.
struct Rig {
  TempDir dir;
  qb::FakeConsole con;
  qb::HostFiles files;
  qb::FakePorts ports;
  qb::Platform platform;
  qb::Program p;

  explicit Rig(qb::ProgramKind kind = qb::ProgramKind::Bootdesk)
      : files(dir.path()), platform{con, files, ports}, p(platform, kind) {}

  // Puts a model image in place as if it had been loaded.
  void Load(const Model& m) {
    p.model.image = m.Build();
    p.model.loaded = true;
    std::strncpy(p.model.CurrentPrinterName, m.printer.c_str(), 15);
    std::strncpy(p.model.CurrentModeName, m.mode.c_str(), 15);
  }
  // Screen row r as UTF-8, trailing blanks removed.
  std::string Row(int r) const {
    std::string s = qb::Gb2312ToUtf8(con.Screen().RowBytes(r));
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  // Bytes of row r from column c, n cells (GB2312 bytes as they are).
  std::string Cells(int r, int c, int n) const { return con.Screen().RowBytes(r).substr(c - 1, n); }
  uint8_t Attr(int c, int r) const { return con.Screen().AttrAt(c, r); }
};

// The attribute that text gets after an ANSI colour sequence on a fresh screen.
inline uint8_t AttrOf(const char* sgr) {
  qb::FakeConsole c;
  std::string s = std::string(sgr) + "X";
  c.WriteStdout(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  return c.Screen().AttrAt(1, 1);
}

}  // namespace qbs
