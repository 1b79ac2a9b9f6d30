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

/// True when `a` sorts before `b`: byte by byte, unsigned, a proper prefix first.
bool sorts_before(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c != 0 ? c < 0 : a.size() < b.size();
}

/// The bytes of an entry that one step of the sort compares at once.
constexpr std::size_t kKeyBytes = 7;

/// Sorts the entry indices of `order` by their entries, ascending, in
/// unsigned byte order, a proper prefix first: a three-way radix quicksort
/// over seven bytes at a time, which looks at the bytes of a shared prefix
/// once per partition instead of
/// comparing whole entries from their first byte again and again (a list of
/// advertisements shares long openings). The ranges left to sort are kept on
/// a stack of their own, so a long entry or an unlucky pivot cannot deepen
/// the call stack.
void sort_entries(const DizList& list, std::vector<std::uint32_t>& order) {
  // Seven bytes of entry `e` from `depth` on, big-endian and padded with
  // zeros, above how many of them the entry has: comparing two of these
  // orders the entries as those bytes do, a shorter entry first. An
  // equal key below 7 in its low byte means the two entries are equal.
  const auto key_at = [&list](std::uint32_t e, std::size_t depth) -> std::uint64_t {
    const std::size_t start = list.starts[e];
    const std::size_t length = list.starts[e + 1] - start;
    const std::size_t have = depth < length ? std::min<std::size_t>(length - depth, kKeyBytes) : 0;
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < kKeyBytes; ++k) {
      key = (key << 8) | (k < have ? static_cast<unsigned char>(list.text[start + depth + k]) : 0u);
    }
    return (key << 8) | have;
  };
  // Each entry's key at the depth of its range travels with its index, so a
  // partition reads keys in order; they are taken afresh, one look into the
  // text per entry, when a range goes one key deeper.
  std::vector<std::uint64_t> keys(order.size());
  struct Range {
    std::size_t lo, hi, depth;  // order[lo, hi) share their first `depth` bytes
    bool fresh;                 // keys[lo, hi) hold the keys at `depth`
  };
  std::vector<Range> todo;
  todo.push_back({0, order.size(), 0, false});
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    if (r.hi - r.lo < 2) continue;
    if (r.hi - r.lo < 12) {
      // Few entries: insertion by comparing what follows the shared bytes.
      const auto rest = [&list, &r](std::uint32_t e) {
        return std::string_view(list.text).substr(list.starts[e] + r.depth,
                                                  list.starts[e + 1] - list.starts[e] - r.depth);
      };
      for (std::size_t i = r.lo + 1; i < r.hi; ++i) {
        const std::uint32_t e = order[i];
        std::size_t k = i;
        while (k > r.lo && sorts_before(rest(e), rest(order[k - 1]))) {
          order[k] = order[k - 1];
          --k;
        }
        order[k] = e;
      }
      continue;
    }
    // The median of three keys as the pivot, then the entries split into
    // those whose key is lower, equal and higher.
    if (!r.fresh) {
      for (std::size_t i = r.lo; i < r.hi; ++i) keys[i] = key_at(order[i], r.depth);
    }
    const std::uint64_t a = keys[r.lo];
    const std::uint64_t b = keys[r.lo + (r.hi - r.lo) / 2];
    const std::uint64_t c = keys[r.hi - 1];
    const std::uint64_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
    std::size_t lt = r.lo, i = r.lo, gt = r.hi;
    while (i < gt) {
      const std::uint64_t v = keys[i];
      if (v < pivot) {
        std::swap(keys[lt], keys[i]);
        std::swap(order[lt++], order[i++]);
      } else if (v > pivot) {
        --gt;
        std::swap(keys[i], keys[gt]);
        std::swap(order[i], order[gt]);
      } else {
        ++i;
      }
    }
    todo.push_back({r.lo, lt, r.depth, true});
    todo.push_back({gt, r.hi, r.depth, true});
    // Entries that end within the key are equal, and sorted.
    if ((pivot & 0xFF) == kKeyBytes) todo.push_back({lt, gt, r.depth + kKeyBytes, false});
  }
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
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  sort_entries(list, order);

  // Lay the entries out again in sorted order, so the matcher build and any
  // walk over the list read the text front to back. Duplicates stay: the
  // list's size is the count of entries it kept, which the run reports when
  // memory cut it; the matcher's trie gives equal entries one path.
  std::string text;
  text.reserve(list.text.size());
  std::vector<std::size_t> starts;
  starts.reserve(count + 1);
  starts.push_back(0);
  for (const std::uint32_t e : order) {
    text.append(list.entry(e));
    starts.push_back(text.size());
  }
  order = {};

  Matcher matcher;
  if (!matcher.build(text, starts)) return false;
  list.text = std::move(text);
  list.starts = std::move(starts);
  list.matcher = std::move(matcher);
  return true;
}

bool find_description(const DizList& list, bool case_sensitive, std::string_view description, std::string& key,
                      bool may_hold_codes) {
  if (list.matcher.empty()) return false;
  // A description without a colour lead-in byte is its own key once folded:
  // the matcher folds as it reads, so no copy is needed.
  if (!may_hold_codes || !may_hold_color_codes(description))
    return list.matcher.contains_any(description, case_sensitive);
  key.assign(description);
  strip_all_colors(key);
  return list.matcher.contains_any(key, case_sensitive);
}

void free_list(DizList& list) {
  list.text = {};
  list.starts = {};
  list.matcher.clear();
  list.file_entries = 0;
}

}  // namespace vork
