#include "dizlist/diz_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "filters/color_strippers.h"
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
  build_matcher(list);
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

TEST(DizListTest, KeepsTheFilesOrderAndDuplicates) {
  // The list's size is the count of entries kept, duplicates included, as
  // the run reports it when memory cuts the list; the matcher indexes each
  // distinct entry once.
  const DizList list = MakeList({"shareware\r\n", "Free\r\n", "\r\n", "free\r\n", "free \r\n", "FREE\r\n"}, false);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"shareware", "free", "free", "free ", "free"}));
  EXPECT_EQ(list.matcher.distinct_entries(), 3u);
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

TEST(FindDescriptionTest, EntriesLongerThanAWindowRecordReaches) {
  // Where an indexed window lies in its entry is kept in 16 bits: an entry
  // of more than 65,536 bytes is still found whole, and only whole.
  std::string entry(70000, 'q');
  for (std::size_t i = 0; i < entry.size(); i += 7) entry[i] = static_cast<char>('a' + i % 23);
  const std::string before = "see ";
  EXPECT_TRUE(Find({entry}, before + entry + " now"));
  std::string changed = entry;
  changed[69990] = 'Z';  // folded to 'z', which the entry does not hold there
  EXPECT_FALSE(Find({entry}, before + changed));
  EXPECT_FALSE(Find({entry}, entry.substr(1)));
  EXPECT_FALSE(Find({entry, "zz"}, changed));
  EXPECT_TRUE(Find({entry, "zz"}, changed + " zZ"));  // the short entry still counts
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

/// True when `key`, folded unless `case_sensitive`, contains one of
/// `entries`: the plain search the lookup must agree with.
bool PlainSearch(const std::vector<std::string>& entries, std::string key, bool case_sensitive) {
  if (!case_sensitive) to_lower(key);
  return std::any_of(entries.begin(), entries.end(),
                     [&](const std::string& e) { return key.find(e) != std::string::npos; });
}

TEST(FindDescriptionTest, AgreesWithPlainSearchOnRandomLists) {
  // A small alphabet makes entries overlap, repeat and contain one another.
  // Lists whose shortest entry is long let the lookup try only one window
  // in several: a quarter of the lists have entries of 5 bytes or more, a
  // quarter of 12 or more and a quarter of 24 or more, which take the
  // widest windows. Every fourth list mixes in entries shorter than the
  // others' windows. The lines go through the list's own normalising,
  // blank lines, leading blanks and capitals included.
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
    constexpr std::size_t kShortest[] = {1, 5, 12, 24};
    const std::size_t shortest = kShortest[(seed / 3) % 4];
    std::string entry;
    for (std::size_t i = 0; i < count; ++i) {
      std::string line = pick(shortest + 5, seed % 4 == 0 && i % 3 == 0 ? 0 : shortest);
      if (!entries.empty() && rng() % 5 == 0) line = entries[rng() % entries.size()];  // a duplicate
      if (!normalize_entry(line + "\r\n", case_sensitive, entry)) continue;
      entries.push_back(entry);
      ASSERT_TRUE(add_entry(list, entry));
    }
    build_matcher(list);
    std::string scratch;
    for (int k = 0; k < 100; ++k) {
      std::string key = pick(shortest + 30, 0);
      // Every third key holds an entry, at any place, as typed.
      if (k % 3 == 0 && !entries.empty()) key.insert(rng() % (key.size() + 1), entries[rng() % entries.size()]);
      ASSERT_EQ(find_description(list, case_sensitive, key, scratch), PlainSearch(entries, key, case_sensitive))
          << "seed " << seed << " key \"" << key << "\"";
    }
  }
}

TEST(FindDescriptionTest, AgreesWithPlainSearchOnListsThatShareOpeningsAndEndings) {
  // Many entries alike at their start or their end crowd the same windows;
  // the lookup must still find each one, and only those. Keys are pieces
  // of entries, so most come close to one.
  const std::vector<std::string_view> openings = {"from the ", "call ", "downloaded from ", "get it at "};
  const std::vector<std::string_view> endings = {" bbs", " bbs 200-555", "", " now!"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    const bool case_sensitive = seed % 2 == 0;
    DizList list;
    std::vector<std::string> entries;
    std::string entry;
    const std::size_t count = 50 + rng() % 2000;
    for (std::size_t i = 0; i < count; ++i) {
      std::string line(openings[rng() % openings.size()]);
      for (std::size_t n = rng() % 6; n > 0; --n) line.push_back("abcdeXYZ\x80\xFF"[rng() % 10]);
      line += endings[rng() % endings.size()];
      if (!normalize_entry(line, case_sensitive, entry)) continue;
      entries.push_back(entry);
      ASSERT_TRUE(add_entry(list, entry));
    }
    build_matcher(list);
    std::string scratch;
    for (int k = 0; k < 300; ++k) {
      const std::string& from = entries[rng() % entries.size()];
      std::string key = "x " + from + " y";
      // Cut or change one byte of an entry, or take it whole.
      const std::size_t at = 2 + rng() % from.size();
      switch (rng() % 3) {
        case 0:
          key.erase(at, 1);
          break;
        case 1:
          key[at] = "aZ\xFF"[rng() % 3];
          break;
        default:
          break;
      }
      ASSERT_EQ(find_description(list, case_sensitive, key, scratch), PlainSearch(entries, key, case_sensitive))
          << "seed " << seed << " key \"" << key << "\"";
    }
  }
}

TEST(FindDescriptionTest, AgreesWithPlainSearchOnKeysWithColorBytes) {
  // Keys made of the bytes codes are made of: lead bytes that open a code,
  // lead bytes that open none (the key is then looked up as it stands), and
  // codes whose stripping brings bytes together into new codes, which stay
  // in the key. The plain search strips the key as the lookup must.
  constexpr std::string_view kBytes = "@|\x1b[X0Fa;m";
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t length) {
      std::string text(length, ' ');
      for (char& c : text) c = kBytes[rng() % kBytes.size()];
      return text;
    };
    const bool case_sensitive = seed % 2 == 0;
    DizList list;
    std::vector<std::string> entries;
    std::string entry;
    for (std::size_t i = 0, count = 1 + rng() % 6; i < count; ++i) {
      if (!normalize_entry(pick(1 + rng() % (seed % 3 == 0 ? 30 : 4)) + "\r\n", case_sensitive, entry)) continue;
      entries.push_back(entry);
      ASSERT_TRUE(add_entry(list, entry));
    }
    build_matcher(list);
    std::string scratch;
    for (int k = 0; k < 100; ++k) {
      std::string key = pick(rng() % 40);
      if (k % 3 == 0 && !entries.empty()) key.insert(rng() % (key.size() + 1), entries[rng() % entries.size()]);
      std::string stripped = key;
      strip_all_colors(stripped);
      ASSERT_EQ(find_description(list, case_sensitive, key, scratch), PlainSearch(entries, stripped, case_sensitive))
          << "seed " << seed << " key \"" << key << "\"";
    }
  }
}

}  // namespace
}  // namespace vork
