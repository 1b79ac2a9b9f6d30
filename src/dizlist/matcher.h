#ifndef VORK_DIZLIST_MATCHER_H_
#define VORK_DIZLIST_MATCHER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vork {

/// The hash of a window of bytes read as one word: an index of `bits` bits.
constexpr std::size_t window_hash(std::uint64_t window, unsigned bits) {
  return static_cast<std::size_t>((window * 0x9E37'79B9'7F4A'7C15ull) >> (64 - bits));
}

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

/// Tells whether a text contains any of a set of entries, by an index of
/// fixed-width windows of the entries. Each distinct entry belongs to one
/// group by its length: one group for each length of one to seven bytes,
/// whose windows are the entries themselves, and one for the entries of eight
/// bytes or more, whose windows are eight bytes wide. A group with stride s
/// indexes s consecutive windows of every entry, so that an occurrence of the
/// entry in a text covers one of them at a multiple of s: a lookup reads only
/// the text's windows at multiples of s. Where in an entry those windows lie
/// is chosen at the build, among a few places, to keep entries that share
/// their openings (or their endings) out of each other's buckets. A window
/// passes a bit filter first (a level indexed by its first two bytes, then
/// one hashed from the whole window), then its bucket's entries are compared
/// with the text. The build is a few passes over the entries: no sort, no
/// automaton.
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

  /// The distinct entries built in.
  std::size_t distinct_entries() const { return distinct_; }

  /// The bytes the index holds.
  std::size_t memory_bytes() const;

  /// Releases all memory.
  void clear();

 private:
  /// The entries of one length class and their index.
  struct Group {
    std::uint32_t width = 0;      ///< bytes per window, 1 to 8
    std::uint32_t stride = 1;     ///< one window in `stride` of a text is looked up
    std::uint32_t shortest = 0;   ///< the group's shortest entry, width + stride - 1 at least
    std::uint64_t near_mask = 0;  ///< the first two bytes of a window, or its only one
    unsigned far_bits = 0;        ///< the far filter level has 2^far_bits bits
    unsigned bucket_bits = 0;     ///< there are 2^bucket_bits buckets
    std::vector<std::uint64_t> filter;      ///< the near level's words, then the far level's
    std::vector<std::uint32_t> bucket_at;   ///< bucket b is windows[bucket_at[b], bucket_at[b + 1])
    std::vector<std::uint32_t> windows;     ///< a window: the group's entry k, its window j, as k * stride + j
    std::vector<std::uint32_t> ids;         ///< the group's entries, as numbers in the list
    std::vector<std::uint32_t> placement;   ///< where the first indexed window of each entry lies in it
  };

  /// True when some entry of `group` occurs in the `size` bytes at `text`.
  static bool group_contains(const Group& group, const EntryTexts& entries, const unsigned char* text,
                             std::size_t size, bool lower);

  std::vector<Group> groups_;  // the longest windows first
  std::size_t distinct_ = 0;
};

}  // namespace vork

#endif  // VORK_DIZLIST_MATCHER_H_
