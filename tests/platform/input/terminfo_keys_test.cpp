// The key sequences the key reader takes from the terminal's terminfo entry,
// against the keys ncurses itself binds them to (its own set-up, keypad on):
// on every entry installed here and on entries made for the cases where
// ncurses gives a sequence to another key or to none.
#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/input/host_keys.h"
#include "tests/support/temp_dir.h"

namespace qbtest {
using namespace qb;
namespace {

using Binding = std::pair<int, std::string>;  // key code, sequence

// The capabilities of the keys the programs use.
std::vector<std::pair<int, std::string>> UsedKeys() {
  std::vector<std::pair<int, std::string>> keys;
  for (int f = 1; f <= 24; ++f) keys.emplace_back(KEY_F(f), "kf" + std::to_string(f));
  const std::pair<int, const char*> others[] = {
      {KEY_UP, "kcuu1"},  {KEY_DOWN, "kcud1"}, {KEY_LEFT, "kcub1"}, {KEY_RIGHT, "kcuf1"},
      {KEY_PPAGE, "kpp"}, {KEY_NPAGE, "knp"},  {KEY_HOME, "khome"}, {KEY_END, "kend"},
      {KEY_IC, "kich1"},  {KEY_DC, "kdch1"},   {KEY_ENTER, "kent"}, {KEY_BACKSPACE, "kbs"},
      {KEY_BTAB, "kcbt"}};
  for (const auto& [code, name] : others) keys.emplace_back(code, name);
  return keys;
}

// What the reader takes and what ncurses binds, for one terminal type.
struct Compared {
  bool loaded = false;
  std::set<Binding> ours, theirs;
};

Compared Compare(const std::string& term) {
  Compared c;
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm(term.c_str(), out, in);
  if (screen != nullptr) {
    c.loaded = true;
    set_term(screen);
    keypad(stdscr, TRUE);
    for (const TerminfoKey& key : TerminfoKeys()) c.ours.emplace(key.code, key.bytes);
    for (const auto& [code, name] : UsedKeys()) {
      char* bytes = tigetstr(name.c_str());
      if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1)) continue;
      if (key_defined(bytes) == code) c.theirs.emplace(code, bytes);
    }
    endwin();
    delscreen(screen);
  }
  std::fclose(out);
  std::fclose(in);
  return c;
}

// The names of the terminfo entries installed on this machine.
std::vector<std::string> InstalledTerminals() {
  std::set<std::string> names;
  for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().parent_path().filename().string().size() <= 2 && !it->is_directory())
        names.insert(it->path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

TEST(TerminfoKeys, EveryInstalledEntryGivesTheKeysNcursesGives) {
  size_t compared = 0;
  for (const std::string& term : InstalledTerminals()) {
    Compared c = Compare(term);
    if (!c.loaded) continue;
    EXPECT_EQ(c.ours, c.theirs) << term;
    ++compared;
  }
  EXPECT_GE(compared, 7u) << "too few terminfo entries to compare";
}

// An entry where sequences are shared: two key capabilities with one
// sequence (the one whose long name sorts last takes it), a sequence that
// begins a longer one (still the key), and one an extended capability repeats.
TEST(TerminfoKeys, SharedSequencesGoWhereNcursesPutsThem) {
  TempDir dir;
  dir.Write("keys.src",
            "qb-shared|keys that share sequences, cols#80, lines#24, cup=\\E[%i%p1%d;%p2%dH,"
            " kf15=\\E[28~, khlp=\\E[28~, kcbt=\\E[Z, kf14=\\E[Z, kend=\\E[4~, kslt=\\E[4~,"
            " kf1=\\EOP, kxP=\\EOPQ, kf2=\\EOQ, kcuu1=\\EOA, kUP=\\EOA,"
            " kbs=\\E[99~, kdch1=\\E[99~,\n");
  std::string tic = "tic -x -o '" + dir.path() + "' '" + (dir / "keys.src") + "' 2>/dev/null";
  ASSERT_EQ(std::system(tic.c_str()), 0) << "tic could not compile the entry";
  setenv("TERMINFO", dir.path().c_str(), 1);
  Compared c = Compare("qb-shared");
  unsetenv("TERMINFO");
  ASSERT_TRUE(c.loaded);
  EXPECT_EQ(c.ours, c.theirs);
  std::set<Binding> expected = {
      {KEY_F(14), "\x1b[Z"},  // key_f14 sorts after key_btab
      {KEY_F(1), "\x1bOP"},  {KEY_F(2), "\x1bOQ"},
      {KEY_UP, "\x1bOA"},    // an extended capability never takes a sequence over
      {KEY_DC, "\x1b[99~"},  // key_dc sorts after key_backspace, which comes first
  };
  EXPECT_EQ(c.ours, expected)
      << "F15 (key_help sorts after it), End (key_select) and Backspace (key_dc) take none";
}

}  // namespace
}  // namespace qbtest
