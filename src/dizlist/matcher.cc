#include "dizlist/matcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "dizlist/fold.h"
#include "filters/byte_scan.h"

namespace vork {

namespace {

/// The window widths: a word, and two words for entries long enough.
constexpr std::uint32_t kWord = 8;
constexpr std::uint32_t kWide = 16;
/// The shortest entry of the group of sixteen-byte windows: it leaves room
/// for a stride of nine.
constexpr std::size_t kShortestWide = 24;
/// The most windows a group indexes: the stride is cut down for groups of
/// many entries, so that the index stays small and quick to build.
constexpr std::size_t kMaxWindows = std::size_t{1} << 18;
/// The longest stride: past it the lookups saved no longer pay for the
/// larger index.
constexpr std::size_t kMaxStride = 32;
/// Indexed windows lie within an entry's first 65,536 bytes, so that where
/// one lies fits its record.
constexpr std::size_t kMaxOffset = 0xFFFF;
/// The filter's bits per window, as a power of two, and its bounds.
constexpr unsigned kFilterBitsPerWindow = 4;
constexpr unsigned kMinFilterBits = 12;
constexpr unsigned kMaxFilterBits = 24;
/// The filter of one- and two-byte entries: a bit for each value.
constexpr unsigned kExactFilterBits = 16;
/// How many places an entry's windows may be put at: spread from its start
/// to its end.
constexpr std::size_t kPlaces = 4;
/// How many entries ahead the build asks for the table rows it will touch:
/// the tables of a large list outgrow the caches, and their rows are
/// scattered.
constexpr std::size_t kAhead = 16;

/// Asks for the cache line of `p` ahead of its use.
inline void prefetch(const void* p) { __builtin_prefetch(p, 1); }

/// The low `bytes` bytes (0 to 8) of a word.
constexpr std::uint64_t low_bytes(std::uint64_t word, std::size_t bytes) {
  return bytes >= 8 ? word : word & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

/// The `bytes` bytes (1 to 8) at `p` as a word: byte k in bits 8k.
inline std::uint64_t load_bytes(const unsigned char* p, std::size_t bytes) {
  if (bytes == kWord) return load_word(reinterpret_cast<const char*>(p));
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < bytes; ++k) word |= std::uint64_t{p[k]} << (8 * k);
  return word;
}

/// The `bytes` bytes (0 to 8) at `at` of `text`: one word read where the
/// text has eight bytes from there.
inline std::uint64_t load_within(std::string_view text, std::size_t at, std::size_t bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (at + 8 <= text.size()) return low_bytes(load_word(text.data() + at), bytes);
  return bytes == 0 ? 0 : load_bytes(p, bytes);
}

/// Up to eight bytes of a text of `size` bytes from `at` on, folded to lower
/// case when `lower`: eight are read at once where the text has them.
inline std::uint64_t text_word(const unsigned char* text, std::size_t size, std::size_t at, std::size_t bytes,
                               bool lower) {
  const std::uint64_t word = low_bytes(
      at + 8 <= size ? load_word(reinterpret_cast<const char*>(text + at)) : load_bytes(text + at, bytes), bytes);
  return lower ? lower_word(word) : word;
}

/// A window: its first eight bytes (all of it up to eight), and the next
/// eight of a sixteen-byte one.
struct Window {
  std::uint64_t head;
  std::uint64_t tail;
};

/// The window of `width` bytes at `p`.
inline Window window_of(const unsigned char* p, std::uint32_t width) {
  if (width == kWide) return {load_bytes(p, kWord), load_bytes(p + kWord, kWord)};
  return {load_bytes(p, width), 0};
}

/// A window's hash: its bucket is the top bits, its check bits below them.
constexpr std::uint64_t window_hash(const Window& w) {
  return w.head * 0x9E37'79B9'7F4A'7C15ull ^ w.tail * 0xC2B2'AE3D'27D4'EB4Full;
}
constexpr std::size_t bucket_of(std::uint64_t hash, unsigned bucket_bits) {
  return static_cast<std::size_t>(hash >> (64 - bucket_bits));
}
/// The low bits of a check: how many bytes follow the window.
constexpr std::uint16_t kAfterBits = 0xF;
constexpr std::uint16_t check_of(std::uint64_t hash) {
  return static_cast<std::uint16_t>(hash >> 24) & static_cast<std::uint16_t>(~kAfterBits);
}
/// A window's bit in the filter: from its first eight bytes alone, each
/// with its 0x20 bit set, so that a lookup neither reads more of the text
/// nor folds it to reject it. Setting that bit makes A to Z lower case (and
/// merges some other pairs of bytes), so a text's window and an entry's
/// window that are alike once folded get the same bit.
constexpr std::uint64_t kBit20 = 0x2020'2020'2020'2020ull;
constexpr std::size_t filter_bit(std::uint64_t head, unsigned filter_bits) {
  return static_cast<std::size_t>(((head | kBit20) * 0xD6E8'FEB8'6659'FD93ull) >> (64 - filter_bits));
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

/// A hash of entry `i` of `entries`, eight bytes at a time.
std::uint64_t entry_hash(const EntryTexts& entries, std::size_t i) {
  constexpr std::uint64_t kMul = 0x9E37'79B9'7F4A'7C15ull;
  const std::size_t start = entries.starts[i];
  const std::size_t length = entries.starts[i + 1] - start;
  std::uint64_t h = (length + 1) * kMul;
  std::size_t k = 0;
  for (; k + 8 <= length; k += 8) h = std::rotl((h ^ load_word(entries.text.data() + start + k)) * kMul, 29);
  if (k < length) h = std::rotl((h ^ load_within(entries.text, start + k, length - k)) * kMul, 29);
  return (h ^ (h >> 32)) * kMul;
}

/// The window width of the group an entry's length puts it in.
constexpr std::uint32_t width_for(std::size_t length) {
  return length >= kShortestWide ? kWide : static_cast<std::uint32_t>(std::min<std::size_t>(length, kWord));
}

/// The bytes of entry `id` and its length.
inline const unsigned char* entry_bytes(const EntryTexts& entries, std::uint32_t id) {
  return reinterpret_cast<const unsigned char*>(entries.text.data() + entries.starts[id]);
}
inline std::size_t entry_length(const EntryTexts& entries, std::uint32_t id) {
  return entries.starts[id + 1] - entries.starts[id];
}

/// The distinct entries of each width (index 1 to 16), in the list's order:
/// equal entries found by a table of whole-entry hashes, the first one kept.
std::array<std::vector<std::uint32_t>, kWide + 1> distinct_by_width(const EntryTexts& entries) {
  std::array<std::vector<std::uint32_t>, kWide + 1> ids;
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
    const std::uint64_t h = entry_hash(entries, i);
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

/// The group's stride and the sizes of its filter and buckets. The eight-byte
/// windows of entries shorter than 24 bytes are often shared, so they keep
/// half the room the shortest entry leaves for places to choose from.
void plan_group(std::uint32_t width, std::size_t count, std::size_t shortest, std::uint32_t& stride,
                unsigned& filter_bits, unsigned& bucket_bits) {
  const std::size_t room = shortest - width + 1;
  const std::size_t usable = width == kWord ? std::max<std::size_t>(1, room / 2) : room;
  const std::size_t budget = std::max<std::size_t>(1, kMaxWindows / std::max<std::size_t>(count, 1));
  stride = static_cast<std::uint32_t>(std::min({usable, budget, kMaxStride}));
  const std::size_t windows = count * stride;
  filter_bits = kMinFilterBits;
  while (filter_bits < kMaxFilterBits && (std::size_t{1} << filter_bits) < (windows << kFilterBitsPerWindow)) {
    ++filter_bits;
  }
  bucket_bits = 4;
  while ((std::size_t{1} << (bucket_bits + 1)) <= windows) ++bucket_bits;
}

/// Place `p` of kPlaces for the windows of an entry whose last place is `room`.
constexpr std::size_t place(std::size_t room, std::size_t p) { return room * p / (kPlaces - 1); }

/// The bucket of the window of `width` bytes at `at` of `entry`.
inline std::size_t bucket_at_place(const unsigned char* entry, std::size_t at, std::uint32_t width,
                                   unsigned bucket_bits) {
  return bucket_of(window_hash(window_of(entry + at, width)), bucket_bits);
}

/// Chooses where each entry's windows lie: among a few places from its
/// start to its end, the one whose windows fall in the emptiest buckets so
/// far (only groups of eight- and sixteen-byte windows have a choice).
/// Counts the windows of each bucket into `bucket_at`, one past the bucket.
void place_windows(const EntryTexts& entries, std::uint32_t width, std::uint32_t stride, unsigned bucket_bits,
                   const std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& placement,
                   std::vector<std::uint32_t>& bucket_at) {
  const bool placed = width >= kWord;
  if (placed) placement.assign(ids.size(), 0);
  const auto room_of = [&](std::size_t k) {
    return placed ? std::min(entry_length(entries, ids[k]) - width - stride + 1, kMaxOffset + 1 - stride) : 0;
  };
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const unsigned char* entry = entry_bytes(entries, ids[k]);
    const std::size_t room = room_of(k);
    std::size_t best = 0;
    if (room > 0) {
      std::size_t best_load = std::numeric_limits<std::size_t>::max();
      std::size_t before = kMaxOffset + 1;  // the place tried last
      for (std::size_t p = 0; p < kPlaces; ++p) {
        const std::size_t at = place(room, p);
        if (at == before) continue;
        before = at;
        // The first and last windows stand for all of them.
        std::size_t load = bucket_at[bucket_at_place(entry, at, width, bucket_bits) + 1];
        if (stride > 1) load += bucket_at[bucket_at_place(entry, at + stride - 1, width, bucket_bits) + 1];
        if (load < best_load) {
          best_load = load;
          best = at;
        }
      }
      placement[k] = static_cast<std::uint32_t>(best);
    }
    for (std::size_t j = 0; j < stride; ++j) ++bucket_at[bucket_at_place(entry, best + j, width, bucket_bits) + 1];
  }
}

/// Puts every window in its bucket and marks it in the filter: `bucket_at`
/// comes in with the counts, one past each bucket, and leaves with where
/// each bucket begins.
void fill_windows(const EntryTexts& entries, std::uint32_t width, std::uint32_t stride, unsigned bucket_bits,
                  unsigned filter_bits, const std::vector<std::uint32_t>& ids,
                  const std::vector<std::uint32_t>& placement, std::vector<std::uint32_t>& bucket_at,
                  std::vector<IndexedWindow>& windows, std::vector<std::uint64_t>& filter) {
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
      prefetch(
          &bucket_at[bucket_at_place(entry_bytes(entries, ids[k + kAhead]), first_of(k + kAhead), width, bucket_bits) +
                     1]);
    }
    if (k + kAhead / 2 < ids.size()) {
      const std::size_t b =
          bucket_at_place(entry_bytes(entries, ids[k + kAhead / 2]), first_of(k + kAhead / 2), width, bucket_bits);
      prefetch(&windows[bucket_at[b + 1] - 1]);
    }
    const unsigned char* entry = entry_bytes(entries, ids[k]);
    const std::size_t length = entry_length(entries, ids[k]);
    const std::size_t first = first_of(k);
    for (std::size_t j = 0; j < stride; ++j) {
      const std::size_t at = first + j;
      const Window window = window_of(entry + at, width);
      const std::uint64_t hash = window_hash(window);
      const std::size_t after = std::min<std::size_t>(8, length - at - width);
      windows[--bucket_at[bucket_of(hash, bucket_bits) + 1]] =
          IndexedWindow{ids[k], static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(check_of(hash) | after),
                        load_within(entries.text, entries.starts[ids[k]] + at + width, after)};
      const std::size_t f = filter_bit(window.head, filter_bits);
      filter[f >> 6] |= std::uint64_t{1} << (f & 63);
    }
  }
  std::copy(bucket_at.begin() + 1, bucket_at.end(), bucket_at.begin());
  bucket_at.back() = total;
}

/// Marks one- or two-byte entries, which are their own windows, in a
/// filter of a bit for each value.
void mark_entries(const EntryTexts& entries, const std::vector<std::uint32_t>& ids, std::uint32_t width,
                  std::vector<std::uint64_t>& filter) {
  for (const std::uint32_t id : ids) {
    const auto n = static_cast<std::size_t>(load_bytes(entry_bytes(entries, id), width));
    filter[n >> 6] |= std::uint64_t{1} << (n & 63);
  }
}

}  // namespace

void Matcher::build(const EntryTexts& entries) {
  std::array<std::vector<std::uint32_t>, kWide + 1> ids = distinct_by_width(entries);
  std::vector<Group> groups;
  std::size_t distinct = 0;
  for (std::uint32_t width = kWide; width >= 1; --width) {
    if (ids[width].empty()) continue;
    distinct += ids[width].size();
    Group group;
    group.width = width;
    std::size_t shortest = std::numeric_limits<std::size_t>::max();
    for (const std::uint32_t id : ids[width]) shortest = std::min(shortest, entry_length(entries, id));
    group.shortest = static_cast<std::uint32_t>(shortest);
    if (width <= 2) {
      group.filter_bits = kExactFilterBits;
      group.filter.assign((std::size_t{1} << kExactFilterBits) / 64, 0);
      mark_entries(entries, ids[width], width, group.filter);
    } else {
      plan_group(width, ids[width].size(), shortest, group.stride, group.filter_bits, group.bucket_bits);
      group.bucket_at.assign((std::size_t{1} << group.bucket_bits) + 1, 0);
      std::vector<std::uint32_t> placement;  // where each entry's first indexed window lies
      place_windows(entries, width, group.stride, group.bucket_bits, ids[width], placement, group.bucket_at);
      group.filter.assign((std::size_t{1} << group.filter_bits) / 64, 0);
      fill_windows(entries, width, group.stride, group.bucket_bits, group.filter_bits, ids[width], placement,
                   group.bucket_at, group.windows, group.filter);
    }
    ids[width] = {};
    groups.push_back(std::move(group));
  }
  groups_ = std::move(groups);
  distinct_ = distinct;
  // The last group holds the shortest windows, and so the shortest entries.
  shortest_ = groups_.empty() ? std::numeric_limits<std::size_t>::max() : groups_.back().shortest;
}

bool Matcher::window_holds_entry(const Group& group, const EntryTexts& entries, const unsigned char* bytes,
                                 std::size_t size, std::size_t at, bool lower) {
  const std::size_t head_bytes = std::min(group.width, kWord);
  const Window window{text_word(bytes, size, at, head_bytes, lower),
                      group.width == kWide ? text_word(bytes, size, at + kWord, kWord, lower) : 0};
  const std::uint64_t hash = window_hash(window);
  const std::size_t b = bucket_of(hash, group.bucket_bits);
  const std::uint16_t check = check_of(hash);
  // The text's bytes after the window, as many as an entry may hold.
  const std::size_t beyond = at + group.width;
  const std::size_t left = std::min<std::size_t>(8, size - beyond);
  const std::uint64_t after = left == 0 ? 0 : text_word(bytes, size, beyond, left, lower);
  for (std::uint32_t w = group.bucket_at[b]; w < group.bucket_at[b + 1]; ++w) {
    const IndexedWindow& indexed = group.windows[w];
    const std::size_t wanted = indexed.check & kAfterBits;
    if ((indexed.check & ~kAfterBits) != check || indexed.offset > at || wanted > left ||
        low_bytes(after, wanted) != indexed.after) {
      continue;
    }
    // The entry begins `offset` bytes before this window.
    const std::size_t from = at - indexed.offset;
    const std::size_t length = entries.starts[indexed.entry + 1] - entries.starts[indexed.entry];
    if (from + length > size) continue;
    if (same_bytes(bytes + from, entries.text.data() + entries.starts[indexed.entry], length, lower)) return true;
  }
  return false;
}

bool Matcher::contains_any(const EntryTexts& entries, std::string_view text, bool case_sensitive) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const bool lower = !case_sensitive;
  for (const Group& group : groups_) {
    if (size < group.shortest) continue;
    const std::uint64_t* filter = group.filter.data();
    const std::size_t last = size - group.width;
    if (group.width <= 2) {
      // The filter holds the entries themselves.
      for (std::size_t at = 0; at <= last; ++at) {
        const std::uint64_t head = text_word(bytes, size, at, group.width, lower);
        if (filter[head >> 6] & (std::uint64_t{1} << (head & 63))) return true;
      }
      continue;
    }
    const std::size_t stride = group.stride;
    const unsigned filter_bits = group.filter_bits;
    const auto passes_filter = [&](std::uint64_t raw) {
      const std::size_t f = filter_bit(raw, filter_bits);
      return (filter[f >> 6] & (std::uint64_t{1} << (f & 63))) != 0;
    };
    if (group.width >= kWord) {
      // The text has eight bytes from every `at`: the loop that rejects
      // most windows is a load, a multiply and a bit test, and a window
      // that passes is looked up out of it.
      for (std::size_t at = 0; at <= last; at += stride) {
        if (passes_filter(load_word(reinterpret_cast<const char*>(bytes + at))) &&
            window_holds_entry(group, entries, bytes, size, at, lower)) {
          return true;
        }
      }
      continue;
    }
    for (std::size_t at = 0; at <= last; at += stride) {
      if (passes_filter(text_word(bytes, size, at, group.width, false)) &&
          window_holds_entry(group, entries, bytes, size, at, lower)) {
        return true;
      }
    }
  }
  return false;
}

std::size_t Matcher::memory_bytes() const {
  std::size_t bytes = groups_.capacity() * sizeof(Group);
  for (const Group& g : groups_) {
    bytes += g.filter.capacity() * sizeof(std::uint64_t) + g.windows.capacity() * sizeof(IndexedWindow) +
             g.bucket_at.capacity() * sizeof(std::uint32_t);
  }
  return bytes;
}

void Matcher::clear() {
  groups_ = {};
  distinct_ = 0;
  shortest_ = std::numeric_limits<std::size_t>::max();
}

}  // namespace vork
