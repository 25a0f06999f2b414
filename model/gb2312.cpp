// UTF-8 <-> GB2312 through iconv, and the interned fixed texts.
#include "model/gb2312.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace qb {

namespace {

// Runs one iconv conversion; returns false at the first unconvertible input byte.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, size_t* bad) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  bool ok = true;
  while (left > 0) {
    char buf[256];
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, dst - buf);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      if (bad) *bad = static_cast<size_t>(src - in.data());
      break;
    }
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

// UTF-8 to GB2312.
bool Utf8ToGb2312(std::string_view utf8, std::string& out, size_t* bad) {
  return Convert("GB2312", "UTF-8", utf8, out, bad);
}

// GB2312 to UTF-8, pair by pair so that stray bytes never stop the conversion.
std::string Gb2312ToUtf8(std::string_view gb) {
  std::string out;
  for (size_t i = 0; i < gb.size();) {
    unsigned char c = static_cast<unsigned char>(gb[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::string piece;
    if (i + 1 < gb.size() && Convert("UTF-8", "GB2312", gb.substr(i, 2), piece, nullptr)) {
      out += piece;
      i += 2;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// Interned GB2312 form of a fixed UTF-8 text.
const char* Gb(const char* utf8Literal) {
  static std::mutex lock;
  static std::map<const char*, std::unique_ptr<std::string>> texts;
  std::lock_guard<std::mutex> guard(lock);
  auto it = texts.find(utf8Literal);
  if (it != texts.end()) return it->second->c_str();
  auto text = std::make_unique<std::string>();
  if (!Utf8ToGb2312(utf8Literal, *text)) std::abort();  // a fixed text of ours is wrong
  const char* result = text->c_str();
  texts.emplace(utf8Literal, std::move(text));
  return result;
}

}  // namespace qb
