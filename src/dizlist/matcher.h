#ifndef VORK_DIZLIST_MATCHER_H_
#define VORK_DIZLIST_MATCHER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vork {

/// The start filter's hash of a window of an entry's bytes: an index of `bits` bits.
constexpr std::size_t window_hash(std::uint64_t window, unsigned bits) {
  return static_cast<std::size_t>((window * 0x9E37'79B9'7F4A'7C15ull) >> (64 - bits));
}

/// A multi-pattern automaton (Aho-Corasick) over a set of entries that tells
/// whether a text contains any of them, in time linear in the text's length
/// whatever the number of entries. The trie's states are numbered breadth
/// first, so the children of a state are consecutive states: a state needs
/// only the number of its first child, its suffix link and the byte that
/// leads into it. The shallowest states, where a walk spends most of its
/// time, also get a dense row of 256 finished transitions (suffix links
/// already followed); their number grows with the entries' text, up to a cap.
class Matcher {
 public:
  /// Builds the automaton over the entries stored back to back in `text`:
  /// entry i is text[starts[i], starts[i + 1]). The entries must be sorted in
  /// ascending unsigned byte order and none may be empty. Replaces what was
  /// built before. False, the matcher left as it was, when the entries need
  /// more states than a state number holds; on std::bad_alloc the matcher is
  /// left as it was too.
  [[nodiscard]] bool build(std::string_view text, std::span<const std::size_t> starts);

  /// True when `text`, its letters A to Z first made lower case unless
  /// `case_sensitive`, contains some entry as a contiguous run of bytes.
  /// Stops at the first hit.
  bool contains_any(std::string_view text, bool case_sensitive) const;

  /// True when no entry is built in (the root alone, or nothing built).
  bool empty() const { return states_.size() <= 2; }

  /// The number of trie states, the root included (0 before a build).
  std::size_t state_count() const { return states_.empty() ? 0 : states_.size() - 1; }

  /// The bytes the automaton's arrays hold.
  std::size_t memory_bytes() const {
    return dense_.capacity() * sizeof(std::uint32_t) + states_.capacity() * sizeof(State) + labels_.capacity() +
           starts_filter_.capacity() * sizeof(std::uint64_t);
  }

  /// Releases all memory.
  void clear();

 private:
  /// One trie state.
  struct State {
    std::uint32_t first_child;  ///< the children are first_child up to the next state's first_child
    std::uint32_t link;         ///< the suffix link, with kHit set when this state or a suffix ends an entry
  };
  static constexpr std::uint32_t kHit = 0x8000'0000u;

  /// The state reached from `state` on `byte`, following suffix links.
  std::uint32_t step(std::uint32_t state, unsigned char byte) const;

  /// Windows of `window_` bytes (1 to 8, the shortest entry's length at
  /// most) are looked up in the start filter, which marks the windows at
  /// offsets 0 to stride_ - 1 of every entry. An entry of the text, at least
  /// shortest_ = window_ + stride_ - 1 bytes long, then covers a marked
  /// window that begins at a multiple of stride_, so only those windows are
  /// looked up: one in stride_. A text in which none is marked holds no
  /// entry, and the automaton need only start stride_ - 1 bytes before the
  /// first marked one. A window is a word, its first byte lowest. The filter
  /// has two levels: the first indexed directly by the window's first two
  /// bytes (its only byte for one-byte windows),
  /// small enough to stay in the first-level cache and costing no
  /// arithmetic; the second, hashed from the whole window and sized to the
  /// number of windows marked, settles what the first lets through with few
  /// false alarms.
  static constexpr unsigned kNearBits = 16;
  static constexpr std::size_t kNearWords = std::size_t{1} << (kNearBits - 6);

  /// The first level's bit for a window, then the second level's.
  std::size_t near_bit(std::uint64_t window) const { return static_cast<std::size_t>(window & near_mask_); }
  std::size_t far_bit(std::uint64_t window) const { return window_hash(window, far_bits_); }

  /// True when both levels mark the window.
  bool may_start_entry(std::uint64_t window) const {
    const std::uint64_t* near = starts_filter_.data();
    const std::uint64_t* far = near + kNearWords;
    const std::size_t n = near_bit(window);
    if ((near[n >> 6] & (std::uint64_t{1} << (n & 63))) == 0) return false;
    const std::size_t f = far_bit(window);
    return (far[f >> 6] & (std::uint64_t{1} << (f & 63))) != 0;
  }

  /// The automaton's walk over `text` from its first byte.
  bool walk(std::string_view text, const std::array<unsigned char, 256>& fold) const;

  /// The window of `text` at `at`, folded to lower case when `lower`.
  std::uint64_t window_at(std::string_view text, std::size_t at, bool lower) const;

  std::vector<std::uint64_t> starts_filter_;  // the small level, then the large one
  std::uint32_t window_ = 0;
  std::uint64_t near_mask_ = 0;  // the first two bytes of a window, or its only one
  std::uint32_t stride_ = 1;     // one window in stride_ is looked up
  std::uint32_t shortest_ = 0;   // the shortest entry's length, window_ + stride_ - 1 at least
  unsigned far_bits_ = 16;       // the second level has 2^far_bits_ bits

  std::uint32_t dense_rows_ = 0;       // states 0 .. dense_rows_ - 1 have a dense row
  std::vector<std::uint32_t> dense_;   // row s, byte c: the state reached from s on c
  std::vector<State> states_;          // one per state, plus a sentinel that closes the last child range
  std::vector<unsigned char> labels_;  // the byte on the edge into each state
};

}  // namespace vork

#endif  // VORK_DIZLIST_MATCHER_H_
