#ifndef VORK_DIZLIST_MATCHER_H_
#define VORK_DIZLIST_MATCHER_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace vork {

/// The entries of a list as a matcher reads them: entry i is
/// text[starts[i], starts[i + 1]). The matcher indexes them but does not own
/// them, so every lookup is handed the same entries its build was.
struct EntryTexts {
  std::string_view text;
  std::span<const std::uint32_t> starts;

  /// The number of entries.
  std::size_t size() const { return starts.size() < 2 ? 0 : starts.size() - 1; }
  /// Entry `i`.
  std::string_view entry(std::size_t i) const { return text.substr(starts[i], starts[i + 1] - starts[i]); }
};

/// A window in a matcher's bucket: the entry it comes from, where in the
/// entry it lies, hash bits of the window that tell most other windows of
/// the bucket apart, and up to eight of the entry's bytes that follow the
/// window, so that most entries which only share the window with a text are
/// told apart without reading them.
struct IndexedWindow {
  std::uint32_t entry;   ///< the entry's number in the list
  std::uint16_t offset;  ///< the window's first byte in the entry
  std::uint16_t check;   ///< hash bits above, how many bytes `after` holds (0 to 8) in the low four
  std::uint64_t after;   ///< the bytes after the window, as a window of that many bytes
};

/// Tells whether a text contains any of a set of entries, by an index of
/// fixed-width windows of the entries. Each distinct entry belongs to one
/// group by its length: one group for each length of one to seven bytes,
/// whose windows are the entries themselves, one of eight-byte windows for
/// entries of 8 to 23 bytes, and one of sixteen-byte windows for longer
/// entries, which seldom share a whole window. A group with stride s indexes
/// s consecutive windows of every entry, so that an occurrence of the entry
/// in a text covers one of them at a multiple of s: a lookup reads only the
/// text's windows at multiples of s. Where in an entry those windows lie is
/// chosen at the build, among a few places, to keep entries that share their
/// openings (or their endings) out of each other's buckets. A window's first
/// eight bytes pass a bit filter first, then the entries of its bucket whose
/// check and following bytes agree are compared with the text. The build is
/// a few passes over the entries: no sort, no automaton.
class Matcher {
 public:
  /// Builds the index over `entries`, none of them empty; equal entries are
  /// indexed once. Replaces what was built before. On std::bad_alloc the
  /// matcher is left as it was.
  void build(const EntryTexts& entries);

  /// True when `text`, its letters A to Z first made lower case unless
  /// `case_sensitive`, contains some entry as a contiguous run of bytes.
  /// `entries` are those of the build. Stops at the first hit.
  bool contains_any(const EntryTexts& entries, std::string_view text, bool case_sensitive) const;

  /// True when no entry is built in.
  bool empty() const { return groups_.empty(); }

  /// The length of the shortest entry built in, and the most a size can be
  /// when none is: a text shorter than it holds no entry.
  std::size_t shortest_entry() const { return shortest_; }

  /// The distinct entries built in.
  std::size_t distinct_entries() const { return distinct_; }

  /// The bytes the index holds.
  std::size_t memory_bytes() const;

  /// Releases all memory.
  void clear();

 private:
  /// The entries of one length class and their index.
  struct Group {
    std::uint32_t width = 0;     ///< bytes per window: 1 to 8, or 16
    std::uint32_t stride = 1;    ///< one window in `stride` of a text is looked up
    std::uint32_t shortest = 0;  ///< the group's shortest entry, width + stride - 1 at least
    unsigned filter_bits = 0;    ///< the filter has 2^filter_bits bits
    unsigned bucket_bits = 0;    ///< there are 2^bucket_bits buckets
    std::vector<std::uint64_t>
        filter;  ///< a bit per one- or two-byte entry, else per hash of a window's first eight bytes
    std::vector<std::uint32_t> bucket_at;  ///< bucket b is windows[bucket_at[b], bucket_at[b + 1])
    std::vector<IndexedWindow> windows;    ///< the buckets' windows, bucket after bucket
  };

  /// True when the window of `group` at `at` of the text (`size` bytes at
  /// `bytes`), whose filter bit is set, begins or lies within an entry that
  /// the text holds there: the window's bucket is searched. Kept out of the
  /// loop over a text's windows, which seldom needs it.
  [[gnu::noinline]] static bool window_holds_entry(const Group& group, const EntryTexts& entries,
                                                   const unsigned char* bytes, std::size_t size, std::size_t at,
                                                   bool lower);

  std::vector<Group> groups_;  // the longest windows first
  std::size_t distinct_ = 0;
  std::size_t shortest_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace vork

#endif  // VORK_DIZLIST_MATCHER_H_
