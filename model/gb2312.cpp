// UTF-8 <-> GB2312 through the built-in GB2312 table, and the interned fixed texts.
#include "model/gb2312.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/textmode/gb2312_table.h"
#include "platform/textmode/utf8.h"

namespace qb {

// UTF-8 to GB2312, character by character; stops at the first character
// that is malformed or has no GB2312 form.
bool Utf8ToGb2312(std::string_view utf8, std::string& out, size_t* bad) {
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 0;
    char32_t c = DecodeUtf8(utf8, i, &length);
    uint16_t pair = length == 0 || c < 0x80 ? 0 : UnicodeToGb2312(c);
    if (length == 1) {
      out += static_cast<char>(c);
    } else if (pair != 0) {
      out += static_cast<char>(pair >> 8);
      out += static_cast<char>(pair & 0xFF);
    } else {
      if (bad) *bad = i;
      return false;
    }
    i += length;
  }
  return true;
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
    char32_t u = i + 1 < gb.size() ? Gb2312ToUnicode(c, static_cast<unsigned char>(gb[i + 1])) : 0;
    if (u != 0) {
      AppendUtf8(out, u);
      i += 2;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// Interned GB2312 form of a fixed UTF-8 text, kept by its content so that
// a buffer reused for another text never gets the first text's bytes back.
const char* Gb(const char* utf8Literal) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<std::string>, std::less<>> texts;
  std::lock_guard<std::mutex> guard(lock);
  std::string_view key(utf8Literal);
  auto it = texts.find(key);
  if (it != texts.end()) return it->second->c_str();
  auto text = std::make_unique<std::string>();
  if (!Utf8ToGb2312(key, *text)) std::abort();  // a fixed text of ours is wrong
  const char* result = text->c_str();
  texts.emplace(std::string(key), std::move(text));
  return result;
}

}  // namespace qb
