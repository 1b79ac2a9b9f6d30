#include "dizlist/matcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "filters/byte_scan.h"

namespace vork {

namespace {

/// Marks a state whose first child is not known yet during the build.
constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();

/// Child ranges up to this size are scanned; longer ones are searched by halving.
constexpr std::uint32_t kLinearScan = 8;

/// Dense rows: at least the root and every state one byte deep, at most
/// 1 MiB of them, and in between one row (1 KiB) per 256 bytes of text, so
/// they cost about four times the text. The start filter lets few texts
/// reach the walk, so more rows would cost memory and save little: on 5 MB
/// of the benchmark listing with 10,000 phrases, 4 MiB of rows took the
/// walk 0.16 million instructions fewer of 115 million.
constexpr std::size_t kMinDenseRows = 257;
constexpr std::size_t kMaxDenseRows = 1024;
constexpr std::size_t kTextPerDenseRow = 256;

/// The length of the prefix that `a` and `b` share, eight bytes at a time.
std::size_t shared_prefix(std::string_view a, std::string_view b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t shared = 0;
  for (; shared + 8 <= limit; shared += 8) {
    const std::uint64_t differ = load_word(a.data() + shared) ^ load_word(b.data() + shared);
    if (differ != 0) return shared + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
  }
  while (shared < limit && a[shared] == b[shared]) ++shared;
  return shared;
}

/// What one pass over the sorted entries tells of their trie: the prefix
/// each entry shares with the one before it, the states at each depth (the
/// root alone at depth 0), and the states in all. Entry i adds one state
/// for each of its bytes past the prefix it shares.
struct TrieShape {
  std::vector<std::uint32_t> shared;
  std::vector<std::size_t> at_depth;
  std::size_t states = 1;
};

TrieShape trie_shape(std::string_view text, std::span<const std::size_t> starts) {
  const std::size_t entries = starts.size() < 2 ? 0 : starts.size() - 1;
  TrieShape shape;
  shape.shared.resize(entries);
  std::vector<std::ptrdiff_t> change(1, 0);  // at_depth as differences from one depth to the next
  std::string_view before;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::string_view entry = text.substr(starts[i], starts[i + 1] - starts[i]);
    const std::size_t shared = i == 0 ? 0 : shared_prefix(before, entry);
    shape.shared[i] = static_cast<std::uint32_t>(shared);
    if (change.size() < entry.size() + 2) change.resize(entry.size() + 2, 0);
    ++change[shared + 1];
    --change[entry.size() + 1];
    shape.states += entry.size() - shared;
    before = entry;
  }
  shape.at_depth.assign(change.size(), 0);
  shape.at_depth[0] = 1;
  std::ptrdiff_t running = 0;
  for (std::size_t d = 1; d < change.size(); ++d) {
    running += change[d];
    shape.at_depth[d] = static_cast<std::size_t>(running);
  }
  return shape;
}

/// The state reached from `state` on `byte` in the automaton held by the
/// three arrays: the child on `byte` when there is one, else the same question
/// put to the suffix link, down to the root's dense table.
/// `dense` holds finished rows for the states below `dense_rows`.
template <typename State>
std::uint32_t step_in(const std::uint32_t* dense, std::uint32_t dense_rows, const State* states,
                      const unsigned char* labels, std::uint32_t state, unsigned char byte, std::uint32_t hit_bit) {
  for (;;) {
    if (state < dense_rows) return dense[std::size_t{state} * 256 + byte];
    const std::uint32_t lo = states[state].first_child;
    const std::uint32_t hi = states[state + 1].first_child;
    if (hi - lo <= kLinearScan) {
      for (std::uint32_t i = lo; i < hi; ++i) {
        if (labels[i] == byte) return i;
      }
    } else {
      const unsigned char* at = std::lower_bound(labels + lo, labels + hi, byte);
      if (at != labels + hi && *at == byte) return static_cast<std::uint32_t>(at - labels);
    }
    state = states[state].link & ~hit_bit;
  }
}

/// The trie in one pass over the sorted entries. States are numbered
/// breadth first: each depth takes the numbers after the depth above, and
/// within a depth the states come in the entries' order, which is the order
/// of their parents and then of their bytes. So every state's children are
/// consecutive and in ascending byte order. Each entry walks down the path
/// it shares with the entry before and adds a state for each byte past it.
/// A state that ends an entry gets `hit_bit` in its link.
template <typename State>
void build_trie(std::string_view text, std::span<const std::size_t> starts, const TrieShape& shape,
                std::vector<State>& states, std::vector<unsigned char>& labels, std::uint32_t hit_bit) {
  const std::size_t entries = starts.size() < 2 ? 0 : starts.size() - 1;
  std::vector<std::uint32_t> next(shape.at_depth.size());  // the next free number at each depth
  std::uint32_t first = 0;
  for (std::size_t d = 0; d < next.size(); ++d) {
    next[d] = first;
    first += static_cast<std::uint32_t>(shape.at_depth[d]);
  }
  std::vector<std::uint32_t> path(shape.at_depth.size(), 0);  // the states of the entry before, by depth
  for (std::size_t i = 0; i < entries; ++i) {
    const auto* entry = reinterpret_cast<const unsigned char*>(text.data() + starts[i]);
    const std::size_t length = starts[i + 1] - starts[i];
    for (std::size_t d = shape.shared[i]; d < length; ++d) {
      const std::uint32_t child = next[d + 1]++;
      const std::uint32_t parent = path[d];
      if (states[parent].first_child == kUnset) states[parent].first_child = child;
      labels[child] = entry[d];
      path[d + 1] = child;
    }
    states[path[length]].link = hit_bit;
  }
}

/// A state without children gets the first child of the next state, so that
/// every range first_child[s] .. first_child[s + 1] is exact; the sentinel
/// after the last state closes the last range.
template <typename State>
void close_child_ranges(std::vector<State>& states, std::uint32_t total) {
  states[total].first_child = total;
  for (std::uint32_t s = total; s-- > 0;) {
    if (states[s].first_child == kUnset) states[s].first_child = states[s + 1].first_child;
  }
}

/// Suffix links in breadth-first order, so a link's target (always
/// shallower) is complete before it is used; the hit bit is inherited along
/// the link. `root` is the root's row of transitions.
template <typename State>
void link_suffixes(const std::vector<std::uint32_t>& root, std::vector<State>& states,
                   const std::vector<unsigned char>& labels, std::uint32_t total, std::uint32_t hit_bit) {
  for (std::uint32_t s = 0; s < total; ++s) {
    const std::uint32_t from = s == 0 ? 0 : states[s].link & ~hit_bit;
    for (std::uint32_t t = states[s].first_child; t < states[s + 1].first_child; ++t) {
      const std::uint32_t link =
          s == 0 ? 0 : step_in(root.data(), 1, states.data(), labels.data(), from, labels[t], hit_bit);
      states[t].link |= link | (states[link].link & hit_bit);
    }
  }
}

/// Dense rows of the `rows` shallowest states, in breadth-first order: a row
/// is its suffix link's row (always an earlier state) with its own children
/// put in.
template <typename State>
std::vector<std::uint32_t> dense_rows(const std::vector<std::uint32_t>& root, const std::vector<State>& states,
                                      const std::vector<unsigned char>& labels, std::uint32_t rows,
                                      std::uint32_t hit_bit) {
  std::vector<std::uint32_t> dense(std::size_t{rows} * 256);
  std::copy(root.begin(), root.end(), dense.begin());
  for (std::uint32_t s = 1; s < rows; ++s) {
    const auto row = dense.begin() + std::ptrdiff_t{s} * 256;
    const auto from = dense.begin() + std::ptrdiff_t{states[s].link & ~hit_bit} * 256;
    std::copy(from, from + 256, row);
    for (std::uint32_t t = states[s].first_child; t < states[s + 1].first_child; ++t) row[labels[t]] = t;
  }
  return dense;
}

/// The start filter's bits and the windows they are taken over.
struct StartFilter {
  std::vector<std::uint64_t> bits;  ///< the near level's words, then the far level's
  std::uint32_t window = 0;
  std::uint64_t near_mask = 0;
  std::uint32_t stride = 1;
  std::uint32_t shortest = 0;
  unsigned far_bits = 0;
};

/// Byte maps applied to the text as the automaton reads it.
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

/// The `bytes` bytes (1 to 8) at `p` as a window: byte k in bits 8k.
inline std::uint64_t load_window(const unsigned char* p, std::size_t bytes) {
  std::uint64_t word = 0;
  if (bytes == 8) {
    std::memcpy(&word, p, 8);
  } else {
    for (std::size_t k = 0; k < bytes; ++k) word |= std::uint64_t{p[k]} << (8 * k);
  }
  return word;
}

/// The longest window: eight bytes, one word.
constexpr std::size_t kMaxWindow = 8;

/// The most windows the start filter marks: the stride is cut down for
/// lists of many entries, so that its far level stays within 2 MiB.
constexpr std::size_t kMaxMarkedWindows = std::size_t{1} << 21;
/// The longest stride: past it the lookups saved no longer pay for the
/// larger filter.
constexpr std::size_t kMaxStride = 32;
/// The far level's bits per window marked, as a power of two, and its bounds.
constexpr unsigned kFarBitsPerWindow = 4;
constexpr unsigned kMinFarBits = 16;
constexpr unsigned kMaxFarBits = 24;

/// The start filter: windows of as many bytes as the shortest entry has, up
/// to eight, at offsets 0 to stride - 1 of every entry, where the shortest
/// entry has room for that many windows; marked in a near level indexed by
/// the window's first two bytes (`near_words` words) and a far level hashed
/// from the whole window, as Matcher reads them.
StartFilter start_filter(std::string_view text, std::span<const std::size_t> starts, std::size_t near_words) {
  const std::size_t entries = starts.size() < 2 ? 0 : starts.size() - 1;
  std::size_t shortest = std::numeric_limits<std::size_t>::max();
  for (std::size_t i = 0; i < entries; ++i) shortest = std::min(shortest, starts[i + 1] - starts[i]);
  if (entries == 0) shortest = 1;
  StartFilter filter;
  filter.window = static_cast<std::uint32_t>(std::min<std::size_t>(shortest, kMaxWindow));
  filter.near_mask = filter.window >= 2 ? 0xFFFF : 0xFF;
  const std::size_t room = shortest - filter.window + 1;
  const std::size_t budget = std::max<std::size_t>(1, kMaxMarkedWindows / std::max<std::size_t>(entries, 1));
  filter.stride = static_cast<std::uint32_t>(std::min({room, budget, kMaxStride}));
  filter.shortest =
      static_cast<std::uint32_t>(std::min<std::size_t>(shortest, std::numeric_limits<std::uint32_t>::max()));
  const std::size_t windows = entries * filter.stride;
  unsigned far_bits = kMinFarBits;
  while (far_bits < kMaxFarBits && (std::size_t{1} << far_bits) < (windows << kFarBitsPerWindow)) ++far_bits;
  filter.far_bits = far_bits;
  filter.bits.assign(near_words + (std::size_t{1} << (far_bits - 6)), 0);
  for (std::size_t i = 0; i < entries; ++i) {
    const auto* entry = reinterpret_cast<const unsigned char*>(text.data() + starts[i]);
    for (std::size_t offset = 0; offset < filter.stride; ++offset) {
      const std::uint64_t head = load_window(entry + offset, filter.window);
      const std::size_t n = static_cast<std::size_t>(head & filter.near_mask);
      const std::size_t f = window_hash(head, far_bits);
      filter.bits[n >> 6] |= std::uint64_t{1} << (n & 63);
      filter.bits[near_words + (f >> 6)] |= std::uint64_t{1} << (f & 63);
    }
  }
  return filter;
}

}  // namespace

bool Matcher::build(std::string_view text, std::span<const std::size_t> starts) {
  const TrieShape shape = trie_shape(text, starts);
  const std::size_t count = shape.states;
  // State numbers and the hit bit share 32 bits.
  if (count >= kHit - 1) return false;
  const auto total = static_cast<std::uint32_t>(count);

  std::vector<State> states(count + 1, State{kUnset, 0});
  std::vector<unsigned char> labels(count + 1, 0);
  build_trie(text, starts, shape, states, labels, kHit);
  close_child_ranges(states, total);
  std::vector<std::uint32_t> root(256, 0);
  for (std::uint32_t t = states[0].first_child; t < states[1].first_child; ++t) root[labels[t]] = t;
  link_suffixes(root, states, labels, total, kHit);
  const auto rows = static_cast<std::uint32_t>(
      std::min<std::size_t>(count, std::clamp(text.size() / kTextPerDenseRow, kMinDenseRows, kMaxDenseRows)));
  std::vector<std::uint32_t> dense = dense_rows(root, states, labels, rows, kHit);
  StartFilter filter = start_filter(text, starts, kNearWords);

  dense_rows_ = rows;
  starts_filter_ = std::move(filter.bits);
  window_ = filter.window;
  near_mask_ = filter.near_mask;
  stride_ = filter.stride;
  shortest_ = filter.shortest;
  far_bits_ = filter.far_bits;
  dense_ = std::move(dense);
  states_ = std::move(states);
  labels_ = std::move(labels);
  return true;
}

std::uint32_t Matcher::step(std::uint32_t state, unsigned char byte) const {
  return step_in(dense_.data(), dense_rows_, states_.data(), labels_.data(), state, byte, kHit);
}

std::uint64_t Matcher::window_at(std::string_view text, std::size_t at, bool lower) const {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  // Eight bytes at once where the text has them, else only the window's.
  const std::uint64_t word = at + 8 <= text.size() ? load_window(p, 8) : load_window(p, window_);
  const std::uint64_t head = window_ == 8 ? word : word & ((std::uint64_t{1} << (8 * window_)) - 1);
  return lower ? lower_word(head) : head;
}

bool Matcher::contains_any(std::string_view text, bool case_sensitive) const {
  if (empty() || text.size() < shortest_) return false;
  // The windows at multiples of the stride, up to the last one that fits:
  // the automaton starts stride_ - 1 bytes before the first that may begin
  // or lie in an entry's first bytes. No match can begin before that, so
  // the walk from there decides.
  const std::size_t last = text.size() - window_;
  for (std::size_t at = 0; at <= last; at += stride_) {
    if (may_start_entry(window_at(text, at, !case_sensitive))) {
      const std::size_t from = at >= stride_ - 1 ? at - (stride_ - 1) : 0;
      return walk(text.substr(from), case_sensitive ? kSame : kLower);
    }
  }
  return false;
}

bool Matcher::walk(std::string_view text, const std::array<unsigned char, 256>& fold) const {
  const std::uint32_t* dense = dense_.data();
  const std::uint32_t rows = dense_rows_;
  const State* states = states_.data();
  std::uint32_t state = 0;
  for (const char ch : text) {
    const unsigned char byte = fold[static_cast<unsigned char>(ch)];
    state = state < rows ? dense[std::size_t{state} * 256 + byte] : step(state, byte);
    if (states[state].link & kHit) return true;
  }
  return false;
}

void Matcher::clear() {
  dense_rows_ = 0;
  starts_filter_ = {};
  window_ = 0;
  near_mask_ = 0;
  stride_ = 1;
  shortest_ = 0;
  far_bits_ = 16;
  dense_ = {};
  states_ = {};
  labels_ = {};
}

}  // namespace vork
