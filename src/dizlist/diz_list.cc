#include "dizlist/diz_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

#include "filters/color_strippers.h"

namespace vork {

namespace {

/// The most text the list holds: every byte may become a matcher state, and
/// state numbers are 31 bits wide.
constexpr std::size_t kMaxText = (std::size_t{1} << 31) - 2;

/// Byte maps applied to the key as the matcher reads it.
constexpr std::array<unsigned char, 256> kSame = [] {
  std::array<unsigned char, 256> map{};
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<unsigned char>(i);
  return map;
}();
constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> map = kSame;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) map[c] = static_cast<unsigned char>(c - 'A' + 'a');
  return map;
}();

/// The first eight bytes of `text` as one big-endian number, padded with
/// zeros: comparing two of them orders the texts as their first eight
/// bytes do, taken unsigned.
std::uint64_t prefix_key(std::string_view text) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key <<= 8;
    if (i < text.size()) key |= static_cast<unsigned char>(text[i]);
  }
  return key;
}

/// True when `a` sorts before `b`: byte by byte, unsigned, a proper prefix first.
bool sorts_before(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c != 0 ? c < 0 : a.size() < b.size();
}

}  // namespace

bool add_entry(DizList& list, std::string_view entry) {
  if (entry.empty()) return true;
  if (list.starts.empty()) list.starts.push_back(0);
  if (entry.size() > kMaxText - list.text.size()) return false;
  list.starts.push_back(list.text.size() + entry.size());
  try {
    list.text.append(entry);
  } catch (const std::bad_alloc&) {
    list.starts.pop_back();  // leave the list as it was
    throw;
  }
  return true;
}

bool sort_and_build(DizList& list) {
  const std::size_t count = list.size();
  // Sort by the first eight bytes held beside the index, so most comparisons
  // need no look into the text; ties compare the whole entries.
  struct Item {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    items[i] = Item{prefix_key(list.entry(i)), static_cast<std::uint32_t>(i)};
  }
  std::sort(items.begin(), items.end(), [&list](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return sorts_before(list.entry(a.index), list.entry(b.index));
  });

  // Lay the entries out again in sorted order, so the matcher build and any
  // walk over the list read the text front to back.
  std::string text;
  text.reserve(list.text.size());
  std::vector<std::size_t> starts;
  starts.reserve(count + 1);
  starts.push_back(0);
  for (const Item& item : items) {
    text.append(list.entry(item.index));
    starts.push_back(text.size());
  }
  items = {};

  Matcher matcher;
  if (!matcher.build(text, starts)) return false;
  list.text = std::move(text);
  list.starts = std::move(starts);
  list.matcher = std::move(matcher);
  return true;
}

bool find_description(const DizList& list, bool case_sensitive, std::string_view description, std::string& key) {
  if (list.matcher.empty()) return false;
  const auto& fold = case_sensitive ? kSame : kLower;
  // A description without a colour lead-in byte is its own key once folded:
  // the matcher folds as it reads, so no copy is needed.
  if (!may_hold_color_codes(description)) return list.matcher.contains_any(description, fold);
  key.assign(description);
  strip_all_colors(key);
  return list.matcher.contains_any(key, fold);
}

void free_list(DizList& list) {
  list.text = {};
  list.starts = {};
  list.matcher.clear();
  list.file_entries = 0;
}

}  // namespace vork
