#include "dizlist/matcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "filters/byte_scan.h"

namespace vork {

namespace {

/// The widest window: eight bytes, one word.
constexpr std::uint32_t kMaxWidth = 8;
/// The most windows a group indexes: the stride is cut down for groups of
/// many entries, so that the index stays within a few bytes per entry's byte.
constexpr std::size_t kMaxWindows = std::size_t{1} << 19;
/// The longest stride: past it the lookups saved no longer pay for the
/// larger index.
constexpr std::size_t kMaxStride = 32;
/// The far filter level's bits per window, as a power of two, and its bounds.
constexpr unsigned kFarBitsPerWindow = 2;
constexpr unsigned kMinFarBits = 12;
constexpr unsigned kMaxFarBits = 24;
/// The near filter level: a bit for each value of a window's first two bytes.
constexpr std::size_t kNearWords = (std::size_t{1} << 16) / 64;
/// How many places an entry's windows may be put at: spread from its start
/// to its end.
constexpr std::size_t kPlaces = 4;
/// How many entries ahead the build asks for the table rows it will touch:
/// the tables of a large list outgrow the caches, and their rows are
/// scattered.
constexpr std::size_t kAhead = 16;

/// Asks for the cache line of `p` ahead of its use.
inline void prefetch(const void* p) { __builtin_prefetch(p, 1); }

/// The eight bytes of `word` with A to Z made lower case, all at once: a
/// byte below 0x80 that is at least 'A' and not above 'Z' gets its 0x20 bit.
constexpr std::uint64_t lower_word(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080'8080'8080'8080ull;
  constexpr std::uint64_t kLow7 = 0x7F7F'7F7F'7F7F'7F7Full;
  constexpr std::uint64_t kOnes = 0x0101'0101'0101'0101ull;
  const std::uint64_t low7 = word & kLow7;
  const std::uint64_t from_a = low7 + kOnes * (0x80 - 'A');      // bit 7: at least 'A'
  const std::uint64_t past_z = low7 + kOnes * (0x80 - 'Z' - 1);  // bit 7: above 'Z'
  const std::uint64_t upper = from_a & ~past_z & ~word & kHigh;
  return word | (upper >> 2);
}

static_assert(lower_word(0x405A'415B'60C1'7A61ull) == 0x407A'615B'60C1'7A61ull,
              "only A to Z change: '@' 'Z' 'A' '[' '`' 0xC1 'z' 'a'");

/// A byte made lower case when it is A to Z.
constexpr unsigned char lower_byte(unsigned char c) {
  return static_cast<unsigned char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
}

/// The `bytes` bytes (1 to 8) at `p` as a window: byte k in bits 8k.
inline std::uint64_t load_window(const unsigned char* p, std::size_t bytes) {
  if (bytes == kMaxWidth) return load_word(reinterpret_cast<const char*>(p));
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < bytes; ++k) word |= std::uint64_t{p[k]} << (8 * k);
  return word;
}

/// The window of `width` bytes at `at` of a text of `size` bytes, folded to
/// lower case when `lower`: eight bytes are read at once where the text has them.
inline std::uint64_t window_at(const unsigned char* text, std::size_t size, std::size_t at, std::uint32_t width,
                               bool lower) {
  std::uint64_t word = at + 8 <= size ? load_word(reinterpret_cast<const char*>(text + at)) : load_window(text + at, width);
  if (width < kMaxWidth) word &= (std::uint64_t{1} << (8 * width)) - 1;
  return lower ? lower_word(word) : word;
}

/// True when the `length` bytes at `text`, folded to lower case when
/// `lower`, are those of `entry`.
inline bool same_bytes(const unsigned char* text, const char* entry, std::size_t length, bool lower) {
  std::size_t k = 0;
  for (; k + 8 <= length; k += 8) {
    std::uint64_t word = load_word(reinterpret_cast<const char*>(text + k));
    if (lower) word = lower_word(word);
    if (word != load_word(entry + k)) return false;
  }
  for (; k < length; ++k) {
    const unsigned char c = lower ? lower_byte(text[k]) : text[k];
    if (c != static_cast<unsigned char>(entry[k])) return false;
  }
  return true;
}

/// A hash of a whole entry, eight bytes at a time.
std::uint64_t entry_hash(std::string_view entry) {
  constexpr std::uint64_t kMul = 0x9E37'79B9'7F4A'7C15ull;
  std::uint64_t h = (entry.size() + 1) * kMul;
  std::size_t k = 0;
  for (; k + 8 <= entry.size(); k += 8) h = std::rotl((h ^ load_word(entry.data() + k)) * kMul, 29);
  if (k < entry.size()) {
    h = std::rotl((h ^ load_window(reinterpret_cast<const unsigned char*>(entry.data() + k), entry.size() - k)) * kMul,
                  29);
  }
  return (h ^ (h >> 32)) * kMul;
}

/// The group an entry's length puts it in: its window width.
std::uint32_t width_for(std::size_t length) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(length, kMaxWidth));
}

/// The distinct entries of each width (index 1 to 8), in the list's order:
/// equal entries found by a table of whole-entry hashes, the first one kept.
std::array<std::vector<std::uint32_t>, kMaxWidth + 1> distinct_by_width(const EntryTexts& entries) {
  std::array<std::vector<std::uint32_t>, kMaxWidth + 1> ids;
  const std::size_t count = entries.size();
  unsigned bits = 4;
  while ((std::size_t{1} << bits) < count + count / 2) ++bits;
  struct Slot {
    std::uint32_t tag = 0;  // the hash's low bits
    std::uint32_t id = 0;   // the entry's number plus one; 0 when the slot is free
  };
  std::vector<Slot> table(std::size_t{1} << bits);
  const std::size_t mask = table.size() - 1;
  // The hashes of the next kAhead entries, their slots already asked for.
  std::array<std::uint64_t, kAhead> ahead{};
  const auto look_ahead = [&](std::size_t i) {
    const std::uint64_t h = entry_hash(entries.entry(i));
    ahead[i % kAhead] = h;
    prefetch(&table[static_cast<std::size_t>(h >> (64 - bits))]);
  };
  for (std::size_t i = 0; i < std::min(count, kAhead); ++i) look_ahead(i);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view entry = entries.entry(i);
    const std::uint64_t h = ahead[i % kAhead];
    if (i + kAhead < count) look_ahead(i + kAhead);
    const auto tag = static_cast<std::uint32_t>(h);
    std::size_t slot = static_cast<std::size_t>(h >> (64 - bits));
    bool seen = false;
    for (; table[slot].id != 0; slot = (slot + 1) & mask) {
      if (table[slot].tag == tag && entries.entry(table[slot].id - 1) == entry) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    table[slot] = Slot{tag, static_cast<std::uint32_t>(i + 1)};
    ids[width_for(entry.size())].push_back(static_cast<std::uint32_t>(i));
  }
  return ids;
}

/// The group's shape for its entries: the stride the shortest leaves room
/// for within the window budget, and the sizes of its filter and buckets.
void plan_group(std::uint32_t width, std::size_t count, std::size_t shortest, std::uint32_t& stride,
                unsigned& far_bits, unsigned& bucket_bits) {
  const std::size_t room = shortest - width + 1;
  const std::size_t budget = std::max<std::size_t>(1, kMaxWindows / std::max<std::size_t>(count, 1));
  stride = static_cast<std::uint32_t>(std::min({room, budget, kMaxStride}));
  const std::size_t windows = count * stride;
  far_bits = kMinFarBits;
  while (far_bits < kMaxFarBits && (std::size_t{1} << far_bits) < (windows << kFarBitsPerWindow)) ++far_bits;
  bucket_bits = 4;
  while ((std::size_t{1} << (bucket_bits + 1)) <= windows) ++bucket_bits;
}

/// The bytes of entry `id` and its length.
inline const unsigned char* entry_bytes(const EntryTexts& entries, std::uint32_t id) {
  return reinterpret_cast<const unsigned char*>(entries.text.data() + entries.starts[id]);
}
inline std::size_t entry_length(const EntryTexts& entries, std::uint32_t id) {
  return entries.starts[id + 1] - entries.starts[id];
}

/// Place `p` of kPlaces for the windows of an entry whose last place is `room`.
constexpr std::size_t place(std::size_t room, std::size_t p) { return room * p / (kPlaces - 1); }

/// The bucket of the window of `width` bytes at `at` of `entry`.
inline std::size_t bucket_of(const unsigned char* entry, std::size_t at, std::uint32_t width, unsigned bucket_bits) {
  return window_hash(load_window(entry + at, width), bucket_bits);
}

/// Chooses where each entry's windows lie: among a few places from its
/// start to its end, the one whose first and last windows fall in the
/// emptiest buckets so far (only groups of eight-byte windows have a choice).
/// Counts the windows of each bucket into `bucket_at`, one past the bucket.
void place_windows(const EntryTexts& entries, std::uint32_t width, std::uint32_t stride, unsigned bucket_bits,
                   const std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& placement,
                   std::vector<std::uint32_t>& bucket_at) {
  const bool placed = width == kMaxWidth;
  if (placed) placement.assign(ids.size(), 0);
  const auto room_of = [&](std::size_t k) { return entry_length(entries, ids[k]) - width - stride + 1; };
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k + kAhead < ids.size()) {
      const unsigned char* later = entry_bytes(entries, ids[k + kAhead]);
      const std::size_t room = placed ? room_of(k + kAhead) : 0;
      for (std::size_t p = 0; p < (room > 0 ? kPlaces : 1); ++p) {
        prefetch(&bucket_at[bucket_of(later, place(room, p), width, bucket_bits) + 1]);
      }
    }
    const unsigned char* entry = entry_bytes(entries, ids[k]);
    const std::size_t room = placed ? room_of(k) : 0;
    std::size_t best = 0;
    if (room > 0) {
      std::size_t best_load = std::numeric_limits<std::size_t>::max();
      for (std::size_t p = 0; p < kPlaces; ++p) {
        const std::size_t at = place(room, p);
        if (p > 0 && at == place(room, p - 1)) continue;
        const std::size_t load = bucket_at[bucket_of(entry, at, width, bucket_bits) + 1] +
                                 bucket_at[bucket_of(entry, at + stride - 1, width, bucket_bits) + 1];
        if (load < best_load) {
          best_load = load;
          best = at;
        }
      }
      placement[k] = static_cast<std::uint32_t>(best);
    }
    for (std::size_t j = 0; j < stride; ++j) ++bucket_at[bucket_of(entry, best + j, width, bucket_bits) + 1];
  }
}

/// Puts every window in its bucket and marks it in the filter: `bucket_at`
/// comes in with the counts, one past each bucket, and leaves with where
/// each bucket begins.
void fill_windows(const EntryTexts& entries, std::uint32_t width, std::uint32_t stride, unsigned bucket_bits,
                  unsigned far_bits, std::uint64_t near_mask, const std::vector<std::uint32_t>& ids,
                  const std::vector<std::uint32_t>& placement, std::vector<std::uint32_t>& bucket_at,
                  std::vector<std::uint32_t>& windows, std::vector<std::uint64_t>& filter) {
  // Each bucket's end, one past it, then filled from the end down to its
  // beginning, which is then moved to the bucket's own place.
  for (std::size_t b = 1; b < bucket_at.size(); ++b) bucket_at[b] += bucket_at[b - 1];
  const std::uint32_t total = bucket_at.back();
  windows.resize(total);
  const auto first_of = [&](std::size_t k) { return placement.empty() ? std::size_t{0} : placement[k]; };
  for (std::size_t k = 0; k < ids.size(); ++k) {
    // The bucket rows of a later entry, and the places in `windows` of a
    // nearer one, asked for ahead.
    if (k + kAhead < ids.size()) {
      prefetch(&bucket_at[bucket_of(entry_bytes(entries, ids[k + kAhead]), first_of(k + kAhead), width, bucket_bits) + 1]);
    }
    if (k + kAhead / 2 < ids.size()) {
      const std::size_t b =
          bucket_of(entry_bytes(entries, ids[k + kAhead / 2]), first_of(k + kAhead / 2), width, bucket_bits);
      prefetch(&windows[bucket_at[b + 1] - 1]);
    }
    const unsigned char* entry = entry_bytes(entries, ids[k]);
    const std::size_t first = first_of(k);
    for (std::size_t j = 0; j < stride; ++j) {
      const std::uint64_t window = load_window(entry + first + j, width);
      windows[--bucket_at[window_hash(window, bucket_bits) + 1]] = static_cast<std::uint32_t>(k * stride + j);
      const std::size_t n = static_cast<std::size_t>(window & near_mask);
      const std::size_t f = window_hash(window, far_bits);
      filter[n >> 6] |= std::uint64_t{1} << (n & 63);
      filter[kNearWords + (f >> 6)] |= std::uint64_t{1} << (f & 63);
    }
  }
  std::copy(bucket_at.begin() + 1, bucket_at.end(), bucket_at.begin());
  bucket_at.back() = total;
}

/// Marks the entries of a group of one- or two-byte windows, which are the
/// entries themselves, in the near filter level alone.
void mark_entries(const EntryTexts& entries, const std::vector<std::uint32_t>& ids, std::uint32_t width,
                  std::vector<std::uint64_t>& filter) {
  for (const std::uint32_t id : ids) {
    const auto n = static_cast<std::size_t>(
        load_window(reinterpret_cast<const unsigned char*>(entries.text.data() + entries.starts[id]), width));
    filter[n >> 6] |= std::uint64_t{1} << (n & 63);
  }
}

}  // namespace

void Matcher::build(const EntryTexts& entries) {
  std::array<std::vector<std::uint32_t>, kMaxWidth + 1> ids = distinct_by_width(entries);
  std::vector<Group> groups;
  std::size_t distinct = 0;
  for (std::uint32_t width = kMaxWidth; width >= 1; --width) {
    if (ids[width].empty()) continue;
    distinct += ids[width].size();
    Group group;
    group.width = width;
    group.near_mask = width >= 2 ? 0xFFFF : 0xFF;
    std::size_t shortest = std::numeric_limits<std::size_t>::max();
    for (const std::uint32_t id : ids[width]) shortest = std::min(shortest, entry_length(entries, id));
    group.shortest = static_cast<std::uint32_t>(shortest);
    if (width <= 2) {
      // The near level holds every window of one or two bytes exactly.
      group.filter.assign(kNearWords, 0);
      mark_entries(entries, ids[width], width, group.filter);
    } else {
      plan_group(width, ids[width].size(), shortest, group.stride, group.far_bits, group.bucket_bits);
      group.bucket_at.assign((std::size_t{1} << group.bucket_bits) + 1, 0);
      place_windows(entries, width, group.stride, group.bucket_bits, ids[width], group.placement, group.bucket_at);
      group.filter.assign(kNearWords + (std::size_t{1} << (group.far_bits - 6)), 0);
      fill_windows(entries, width, group.stride, group.bucket_bits, group.far_bits, group.near_mask, ids[width],
                   group.placement, group.bucket_at, group.windows, group.filter);
      group.ids = std::move(ids[width]);
    }
    ids[width] = {};
    groups.push_back(std::move(group));
  }
  groups_ = std::move(groups);
  distinct_ = distinct;
}

bool Matcher::group_contains(const Group& group, const EntryTexts& entries, const unsigned char* text,
                             std::size_t size, bool lower) {
  if (size < group.shortest) return false;
  const std::uint64_t* near = group.filter.data();
  const std::uint64_t* far = near + kNearWords;
  const std::size_t last = size - group.width;
  for (std::size_t at = 0; at <= last; at += group.stride) {
    const std::uint64_t window = window_at(text, size, at, group.width, lower);
    const std::size_t n = static_cast<std::size_t>(window & group.near_mask);
    if ((near[n >> 6] & (std::uint64_t{1} << (n & 63))) == 0) continue;
    if (group.width <= 2) return true;  // the window is an entry
    const std::size_t f = window_hash(window, group.far_bits);
    if ((far[f >> 6] & (std::uint64_t{1} << (f & 63))) == 0) continue;
    // An entry whose window j lies `offset` bytes into it begins `offset`
    // bytes before this one.
    const std::size_t b = window_hash(window, group.bucket_bits);
    for (std::uint32_t w = group.bucket_at[b]; w < group.bucket_at[b + 1]; ++w) {
      const std::uint32_t k = group.windows[w] / group.stride;
      const std::size_t offset = (group.placement.empty() ? 0 : group.placement[k]) + group.windows[w] % group.stride;
      if (offset > at) continue;
      const std::uint32_t id = group.ids[k];
      const std::size_t length = entries.starts[id + 1] - entries.starts[id];
      if (at - offset + length > size) continue;
      if (same_bytes(text + at - offset, entries.text.data() + entries.starts[id], length, lower)) return true;
    }
  }
  return false;
}

bool Matcher::contains_any(const EntryTexts& entries, std::string_view text, bool case_sensitive) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (const Group& group : groups_) {
    if (group_contains(group, entries, bytes, text.size(), !case_sensitive)) return true;
  }
  return false;
}

std::size_t Matcher::memory_bytes() const {
  std::size_t bytes = groups_.capacity() * sizeof(Group);
  for (const Group& g : groups_) {
    bytes += g.filter.capacity() * sizeof(std::uint64_t) +
             (g.bucket_at.capacity() + g.windows.capacity() + g.ids.capacity() + g.placement.capacity()) *
                 sizeof(std::uint32_t);
  }
  return bytes;
}

void Matcher::clear() {
  groups_ = {};
  distinct_ = 0;
}

}  // namespace vork
