#include "dizlist/diz_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "filters/strings.h"

namespace vork {
namespace {

/// A ready list of the entries the STRIPDIZ lines give.
DizList MakeList(const std::vector<std::string>& lines, bool case_sensitive) {
  DizList list;
  std::string entry;
  for (const std::string& line : lines) {
    if (normalize_entry(line, case_sensitive, entry)) add_entry(list, entry);
  }
  sort_and_build(list);
  return list;
}

/// The lookup's result for one description against a list made of `lines`.
int Find(const std::vector<std::string>& lines, std::string_view description, bool case_sensitive = false) {
  DizList list = MakeList(lines, case_sensitive);
  RunOptions options;
  options.diz_loaded = true;
  options.case_sensitive = case_sensitive;
  return find_description(list, options, description);
}

/// The entries of a list, in its order.
std::vector<std::string> Entries(const DizList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.entry(i));
  return out;
}

TEST(DizListTest, SortsInUnsignedByteOrderAndKeepsDuplicates) {
  const DizList list = MakeList({"shareware\r\n", "call now\r\n", "free\r\n", "great game\r\n", "about\r\n",
                                 "freeware\r\n", "free games\r\n", "free \r\n", "free!\r\n", "free\r\n",
                                 "\xE9t\xE9\r\n", "~tilde\r\n", "Zip\r\n", "apple\r\n"},
                                true);
  const std::vector<std::string> want = {"Zip",  "about",      "apple", "call now", "free",      "free",
                                         "free ", "free games", "free!", "freeware", "great game", "shareware",
                                         "~tilde", "\xE9t\xE9"};
  EXPECT_EQ(Entries(list), want);
}

TEST(DizListTest, SortAgreesWithStringOrderOnLongSharedPrefixes) {
  // Many entries alike in their first eight bytes, so the order rests on the later ones.
  std::mt19937 rng(7);
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    std::string text = (i % 3 == 0) ? "shareware" : "sharewar";
    const int extra = static_cast<int>(rng() % 4);
    for (int k = 0; k < extra; ++k) text.push_back("a \x80\xFF"[rng() % 4]);
    lines.push_back(text + "\r\n");
  }
  DizList list = MakeList(lines, true);
  std::vector<std::string> want;
  for (const std::string& line : lines) want.push_back(line.substr(0, line.size() - 2));
  std::sort(want.begin(), want.end());  // std::string compares its bytes unsigned
  EXPECT_EQ(Entries(list), want);
}

TEST(FindDescriptionTest, ContainsAnyEntry) {
  const std::vector<std::string> free = {"Free\r\n", "Free Games\r\n", "Freeware\r\n"};
  struct Row {
    std::vector<std::string> lines;
    std::string description;
    bool case_sensitive;
    int want;
  };
  const Row rows[] = {
      {free, "Free Games for all", false, 1},
      {free, "Freeware collection", false, 1},
      {free, "Totally free", false, 1},
      {free, "Free stuff", false, 1},  // «free» counts whatever its neighbours in the list
      {free, "Free", false, 1},
      {free, "Fre", false, -1},
      {free, "A fREe-for-all", false, 1},
      // Case: folded on both sides without -u, exact with it.
      {{"free games\r\n"}, "FREE GAMES", false, 1},
      {{"free games\r\n"}, "FREE GAMES", true, -1},
      {{"FREE GAMES\r\n"}, "get FREE GAMES now", true, 1},
      {{"FREE GAMES\r\n"}, "free games", true, -1},
      // Colour codes of every family leave the key whatever the switches.
      {{"free games\r\n"}, "@X0FFree @X1FGames", false, 1},
      {{"free games\r\n"}, "|0FFree |12Games", false, 1},
      {{"free games\r\n"}, "\x1b[1;31mFree\x1b[0m Games", false, 1},
      {{"free games\r\n"}, "@0F@Free @1F@Games", false, 1},
      {{"free games\r\n"}, "Free @X0FGames", true, -1},  // -u: "Free" stays capital
      // Entries are never stripped: a code in an entry matches only bytes left in the key.
      {{"|0Ffree\r\n"}, "|0Ffree", true, -1},
      {{"|0Ffree\r\n"}, "|0|0FFfree", true, 1},
      // Blanks at the end of an entry must stand in the key.
      {{"game \r\n"}, "game over", false, 1},
      {{"game \r\n"}, "gameboy", false, -1},
      {{"game \r\n"}, "a game", false, -1},
      {{"game \r\n"}, "endgame ", false, 1},   // the key keeps its trailing blank
      {{"game \r\n"}, "@X0Fgame @X0F", false, 1},
      // High bytes are compared exactly.
      {{"Caf\x82\r\n"}, "CAF\x82 time", false, 1},
      {{"Caf\x82\r\n"}, "caf\x90", false, -1},
      {{"\xC4\xC4\r\n"}, "\xC4\xCD\xC4", false, -1},
      {{"\xC4\xC4\r\n"}, "\xCD\xC4\xC4\xCD", false, 1},
      // Empty keys match nothing.
      {free, "", false, -1},
      {free, "@X0F|0F\x1b[0m", false, -1},
      // A list of blank lines is an empty list.
      {{"\r\n", "   \r\n"}, "anything at all", false, -1},
      {{}, "anything at all", false, -1},
      // One-byte entries, and entries that contain each other.
      {{"x\r\n"}, "box", false, 1},
      {{"bcd\r\n", "abcde\r\n"}, "abcdX", false, 1},
      {{"abcde\r\n", "cdf\r\n"}, "abcdf", false, 1},
      {{"abcde\r\n", "cdf\r\n"}, "abcdg", false, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Find(row.lines, row.description, row.case_sensitive), row.want)
        << "description: " << row.description << " case sensitive: " << row.case_sensitive;
  }
}

TEST(FindDescriptionTest, RepeatedLettersAgainstALongEntry) {
  // Every position may begin the entry and each try runs a hundred bytes
  // before it fails: the lookup must still answer, and answer right, once
  // those tries stop paying.
  const std::string entry = std::string(100, 'a') + "b";
  const std::string letters(5000, 'a');
  EXPECT_EQ(Find({entry}, letters), -1);
  EXPECT_EQ(Find({entry}, letters + "b"), 1);
  EXPECT_EQ(Find({entry}, letters + "ab" + letters), 1);
  EXPECT_EQ(Find({entry, "zz"}, letters + "z"), -1);
  EXPECT_EQ(Find({entry, "zz"}, letters + "zz"), 1);
}

TEST(FindDescriptionTest, NoListInUse) {
  DizList list = MakeList({"free\r\n"}, false);
  RunOptions options;  // diz_loaded clear
  EXPECT_EQ(find_description(list, options, "free"), -1);
  options.diz_loaded = true;
  EXPECT_EQ(find_description(list, options, "free"), 1);
  free_list(list);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(find_description(list, options, "free"), -1);
}

TEST(FindDescriptionTest, AgreesWithPlainSearchOnRandomLists) {
  // A small alphabet makes entries overlap, repeat and contain one another.
  constexpr std::string_view kAlphabet = "abcA \xE9";
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t max_length, std::size_t min_length) {
      std::string text(min_length + rng() % (max_length - min_length + 1), ' ');
      for (char& c : text) c = kAlphabet[rng() % kAlphabet.size()];
      return text;
    };
    const bool case_sensitive = seed % 2 == 0;
    DizList list;
    std::vector<std::string> entries;
    const std::size_t count = rng() % 12;
    for (std::size_t i = 0; i < count; ++i) {
      std::string entry = pick(6, 1);
      if (!case_sensitive) to_lower(entry);
      entries.push_back(entry);
      add_entry(list, entry);
    }
    sort_and_build(list);
    RunOptions options;
    options.diz_loaded = true;
    options.case_sensitive = case_sensitive;
    for (int k = 0; k < 100; ++k) {
      const std::string key = pick(24, 0);
      std::string folded = key;
      if (!case_sensitive) to_lower(folded);
      const bool want = std::any_of(entries.begin(), entries.end(),
                                    [&](const std::string& e) { return folded.find(e) != std::string::npos; });
      ASSERT_EQ(find_description(list, options, key), want ? 1 : -1)
          << "seed " << seed << " key \"" << key << "\"";
    }
  }
}

}  // namespace
}  // namespace vork
