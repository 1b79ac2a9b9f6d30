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
    if (normalize_entry(line, case_sensitive, entry)) {
      EXPECT_TRUE(add_entry(list, entry));
    }
  }
  EXPECT_TRUE(sort_and_build(list));
  return list;
}

/// The lookup's result for one description against a list made of `lines`.
bool Find(const std::vector<std::string>& lines, std::string_view description, bool case_sensitive = false) {
  DizList list = MakeList(lines, case_sensitive);
  std::string scratch;
  return find_description(list, case_sensitive, description, scratch);
}

/// The entries of a list, in its order.
std::vector<std::string> Entries(const DizList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.entry(i));
  return out;
}

TEST(DizListTest, SortsInUnsignedByteOrderAndKeepsDuplicates) {
  const DizList list = MakeList(
      {"shareware\r\n", "call now\r\n", "free\r\n", "great game\r\n", "about\r\n", "freeware\r\n", "free games\r\n",
       "free \r\n", "free!\r\n", "free\r\n", "\xE9t\xE9\r\n", "~tilde\r\n", "Zip\r\n", "apple\r\n"},
      true);
  const std::vector<std::string> want = {"Zip",        "about",     "apple",      "call now", "free",
                                         "free",       "free ",     "free games", "free!",    "freeware",
                                         "great game", "shareware", "~tilde",     "\xE9t\xE9"};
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
    bool want;  // unwanted
  };
  const Row rows[] = {
      {free, "Free Games for all", false, true},
      {free, "Freeware collection", false, true},
      {free, "Totally free", false, true},
      {free, "Free stuff", false, true},  // «free» counts whatever its neighbours in the list
      {free, "Free", false, true},
      {free, "Fre", false, false},
      {free, "A fREe-for-all", false, true},
      // Case: folded on both sides without -u, exact with it.
      {{"free games\r\n"}, "FREE GAMES", false, true},
      {{"free games\r\n"}, "FREE GAMES", true, false},
      {{"FREE GAMES\r\n"}, "get FREE GAMES now", true, true},
      {{"FREE GAMES\r\n"}, "free games", true, false},
      // Colour codes of every family leave the key whatever the switches.
      {{"free games\r\n"}, "@X0FFree @X1FGames", false, true},
      {{"free games\r\n"}, "|0FFree |12Games", false, true},
      {{"free games\r\n"}, "\x1b[1;31mFree\x1b[0m Games", false, true},
      {{"free games\r\n"}, "@0F@Free @1F@Games", false, true},
      {{"free games\r\n"}, "Free @X0FGames", true, false},  // -u: "Free" stays capital
      // Entries are never stripped: a code in an entry matches only bytes left in the key.
      {{"|0Ffree\r\n"}, "|0Ffree", true, false},
      {{"|0Ffree\r\n"}, "|0|0FFfree", true, true},
      // Blanks at the end of an entry must stand in the key.
      {{"game \r\n"}, "game over", false, true},
      {{"game \r\n"}, "gameboy", false, false},
      {{"game \r\n"}, "a game", false, false},
      {{"game \r\n"}, "endgame ", false, true},  // the key keeps its trailing blank
      {{"game \r\n"}, "@X0Fgame @X0F", false, true},
      // High bytes are compared exactly.
      {{"Caf\x82\r\n"}, "CAF\x82 time", false, true},
      {{"Caf\x82\r\n"}, "caf\x90", false, false},
      {{"\xC4\xC4\r\n"}, "\xC4\xCD\xC4", false, false},
      {{"\xC4\xC4\r\n"}, "\xCD\xC4\xC4\xCD", false, true},
      // Empty keys match nothing.
      {free, "", false, false},
      {free, "@X0F|0F\x1b[0m", false, false},
      // A list of blank lines is an empty list.
      {{"\r\n", "   \r\n"}, "anything at all", false, false},
      {{}, "anything at all", false, false},
      // One-byte entries, and entries that contain each other.
      {{"x\r\n"}, "box", false, true},
      {{"bcd\r\n", "abcde\r\n"}, "abcdX", false, true},
      {{"abcde\r\n", "cdf\r\n"}, "abcdf", false, true},
      {{"abcde\r\n", "cdf\r\n"}, "abcdg", false, false},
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
  EXPECT_FALSE(Find({entry}, letters));
  EXPECT_TRUE(Find({entry}, letters + "b"));
  EXPECT_TRUE(Find({entry}, letters + "ab" + letters));
  EXPECT_FALSE(Find({entry, "zz"}, letters + "z"));
  EXPECT_TRUE(Find({entry, "zz"}, letters + "zz"));
}

TEST(FindDescriptionTest, NoListInUse) {
  std::string scratch;
  DizList none;
  EXPECT_FALSE(find_description(none, false, "free", scratch));
  DizList list = MakeList({"free\r\n"}, false);
  EXPECT_TRUE(find_description(list, false, "free", scratch));
  free_list(list);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(find_description(list, false, "free", scratch));
}

TEST(FindDescriptionTest, AgreesWithPlainSearchOnRandomLists) {
  // A small alphabet makes entries overlap, repeat and contain one another.
  // Lists whose shortest entry is long let the lookup try only one window
  // in several: a third of the lists have entries of 5 bytes or more, a
  // third of 12 or more.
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
    const std::size_t shortest = seed % 3 == 0 ? 1 : seed % 3 == 1 ? 5 : 12;
    for (std::size_t i = 0; i < count; ++i) {
      std::string entry = pick(shortest + 5, shortest);
      if (!case_sensitive) to_lower(entry);
      entries.push_back(entry);
      ASSERT_TRUE(add_entry(list, entry));
    }
    ASSERT_TRUE(sort_and_build(list));
    std::string scratch;
    for (int k = 0; k < 100; ++k) {
      std::string key = pick(shortest + 30, 0);
      // Every third key holds an entry, at any place, as typed.
      if (k % 3 == 0 && !entries.empty()) key.insert(rng() % (key.size() + 1), entries[rng() % entries.size()]);
      std::string folded = key;
      if (!case_sensitive) to_lower(folded);
      const bool want = std::any_of(entries.begin(), entries.end(),
                                    [&](const std::string& e) { return folded.find(e) != std::string::npos; });
      ASSERT_EQ(find_description(list, case_sensitive, key, scratch), want)
          << "seed " << seed << " key \"" << key << "\"";
    }
  }
}

}  // namespace
}  // namespace vork
