#include "dizlist/matcher.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace vork {

namespace {

/// Marks a state whose first child is not known yet during the build.
constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();

/// Child ranges up to this size are scanned; longer ones are searched by halving.
constexpr std::uint32_t kLinearScan = 8;

/// Dense rows: at least the root and every state one byte deep, at most
/// 4 MiB of them, and in between one row (1 KiB) per 256 bytes of text, so
/// they cost about four times the text.
constexpr std::size_t kMinDenseRows = 257;
constexpr std::size_t kMaxDenseRows = 4096;
constexpr std::size_t kTextPerDenseRow = 256;

/// The number of trie states the sorted entries need: the root, and for each
/// entry the bytes it does not share with the entry before it.
std::size_t count_states(std::string_view text, std::span<const std::size_t> starts) {
  std::size_t count = 1;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    const std::string_view entry = text.substr(starts[i], starts[i + 1] - starts[i]);
    std::size_t shared = 0;
    if (i > 0) {
      const std::string_view before = text.substr(starts[i - 1], starts[i] - starts[i - 1]);
      const auto limit = std::min(before.size(), entry.size());
      while (shared < limit && before[shared] == entry[shared]) ++shared;
    }
    count += entry.size() - shared;
  }
  return count;
}

/// The state reached from `state` on `byte` in the automaton held by the
/// three arrays: the child on `byte` when there is one, else the same question
/// put to the suffix link, down to the root's dense table.
/// `dense` holds finished rows for the states below `dense_rows`.
template <typename State>
std::uint32_t step_in(const std::uint32_t* dense, std::uint32_t dense_rows, const State* states,
                      const unsigned char* labels, std::uint32_t state, unsigned char byte,
                      std::uint32_t hit_bit) {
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

/// The trie, one depth at a time: at each depth the entries still longer
/// than it are visited in sorted order, each with the state its prefix of
/// that depth reached; equal (state, next byte) pairs are neighbours, so the
/// new states come out breadth first with every state's children together
/// and in ascending byte order. A state that ends an entry gets `hit_bit`
/// in its link.
template <typename State>
void build_trie(std::string_view text, std::span<const std::size_t> starts, std::vector<State>& states,
                std::vector<unsigned char>& labels, std::uint32_t hit_bit) {
  const std::size_t entries = starts.size() < 2 ? 0 : starts.size() - 1;
  std::vector<std::uint32_t> alive(entries);
  std::iota(alive.begin(), alive.end(), 0u);
  std::vector<std::uint32_t> reached(entries, 0);
  std::uint32_t next_id = 1;
  for (std::size_t depth = 0; !alive.empty(); ++depth) {
    std::size_t kept = 0;
    std::uint32_t parent = kUnset;
    int previous = -1;
    std::uint32_t child = 0;
    for (std::size_t k = 0; k < alive.size(); ++k) {
      const std::uint32_t e = alive[k];
      const auto byte = static_cast<unsigned char>(text[starts[e] + depth]);
      if (reached[k] != parent) {
        parent = reached[k];
        states[parent].first_child = next_id;
        previous = -1;
      }
      if (byte != previous) {
        child = next_id++;
        labels[child] = byte;
        previous = byte;
      }
      if (starts[e + 1] - starts[e] == depth + 1) {
        states[child].link = hit_bit;
      } else {
        alive[kept] = e;
        reached[kept] = child;
        ++kept;
      }
    }
    alive.resize(kept);
    reached.resize(kept);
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
  std::uint32_t near_shift = 0;
  std::uint32_t stride = 1;
  std::uint32_t shortest = 0;
  unsigned far_bits = 0;
};

/// The most windows the start filter marks: the stride is cut down for
/// lists of many entries, so that its far level stays within 2 MiB.
constexpr std::size_t kMaxMarkedWindows = std::size_t{1} << 21;
/// The longest stride: past it the lookups saved no longer pay for the
/// larger filter.
constexpr std::size_t kMaxStride = 32;
/// The far level's bits per window marked, as a power of two, and its bounds.
constexpr unsigned kFarBitsPerWindow = 3;
constexpr unsigned kMinFarBits = 16;
constexpr unsigned kMaxFarBits = 24;

/// The start filter: windows of as many bytes as the shortest entry has, up
/// to four, at offsets 0 to stride - 1 of every entry, where the shortest
/// entry has room for that many windows; marked in a near level indexed by
/// the window's first two bytes (`near_words` words) and a far level hashed
/// from the whole window, as Matcher reads them.
StartFilter start_filter(std::string_view text, std::span<const std::size_t> starts, std::size_t near_words) {
  const std::size_t entries = starts.size() < 2 ? 0 : starts.size() - 1;
  std::size_t shortest = std::numeric_limits<std::size_t>::max();
  for (std::size_t i = 0; i < entries; ++i) shortest = std::min(shortest, starts[i + 1] - starts[i]);
  if (entries == 0) shortest = 1;
  StartFilter filter;
  filter.window = static_cast<std::uint32_t>(std::min<std::size_t>(shortest, 4));
  filter.near_shift = filter.window >= 2 ? 8 * (filter.window - 2) : 0;
  const std::size_t room = shortest - filter.window + 1;
  const std::size_t budget = std::max<std::size_t>(1, kMaxMarkedWindows / std::max<std::size_t>(entries, 1));
  filter.stride = static_cast<std::uint32_t>(std::min({room, budget, kMaxStride}));
  filter.shortest = static_cast<std::uint32_t>(std::min<std::size_t>(shortest, std::numeric_limits<std::uint32_t>::max()));
  const std::size_t windows = entries * filter.stride;
  unsigned far_bits = kMinFarBits;
  while (far_bits < kMaxFarBits && (std::size_t{1} << far_bits) < (windows << kFarBitsPerWindow)) ++far_bits;
  filter.far_bits = far_bits;
  filter.bits.assign(near_words + (std::size_t{1} << (far_bits - 6)), 0);
  // The windows of an entry, one after the other: each takes the next byte
  // in and lets the first go out.
  const std::uint32_t mask = filter.window == 4 ? 0xFFFF'FFFFu : (std::uint32_t{1} << (8 * filter.window)) - 1;
  for (std::size_t i = 0; i < entries; ++i) {
    const auto* entry = reinterpret_cast<const unsigned char*>(text.data() + starts[i]);
    std::uint32_t head = 0;
    for (std::size_t k = 0; k + 1 < filter.window; ++k) head = (head << 8) | entry[k];
    for (std::size_t offset = 0; offset < filter.stride; ++offset) {
      head = ((head << 8) | entry[offset + filter.window - 1]) & mask;
      const std::size_t n = head >> filter.near_shift;
      const std::size_t f = window_hash(head, far_bits);
      filter.bits[n >> 6] |= std::uint64_t{1} << (n & 63);
      filter.bits[near_words + (f >> 6)] |= std::uint64_t{1} << (f & 63);
    }
  }
  return filter;
}

}  // namespace

bool Matcher::build(std::string_view text, std::span<const std::size_t> starts) {
  const std::size_t count = count_states(text, starts);
  // State numbers and the hit bit share 32 bits.
  if (count >= kHit - 1) return false;
  const auto total = static_cast<std::uint32_t>(count);

  std::vector<State> states(count + 1, State{kUnset, 0});
  std::vector<unsigned char> labels(count + 1, 0);
  build_trie(text, starts, states, labels, kHit);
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
  near_shift_ = filter.near_shift;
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

bool Matcher::contains_any(std::string_view text, const std::array<unsigned char, 256>& fold) const {
  if (empty() || text.size() < shortest_) return false;
  // The windows at multiples of the stride, up to the last one that fits:
  // the automaton starts stride_ - 1 bytes before the first that may begin
  // or lie in an entry's first bytes. No match can begin before that, so
  // the walk from there decides.
  const std::size_t last = text.size() - window_;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at <= last; at += stride_) {
    std::uint32_t head = 0;
    for (std::uint32_t k = 0; k < window_; ++k) head = (head << 8) | fold[bytes[at + k]];
    if (may_start_entry(head)) {
      const std::size_t from = at >= stride_ - 1 ? at - (stride_ - 1) : 0;
      return walk(text.substr(from), fold);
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
  near_shift_ = 0;
  stride_ = 1;
  shortest_ = 0;
  far_bits_ = 16;
  dense_ = {};
  states_ = {};
  labels_ = {};
}

}  // namespace vork
