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
/// 16 MiB of them, and in between one row (1 KiB) per 256 bytes of text, so
/// they cost about four times the text.
constexpr std::size_t kMinDenseRows = 257;
constexpr std::size_t kMaxDenseRows = 16384;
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

}  // namespace

bool Matcher::build(std::string_view text, std::span<const std::size_t> starts) {
  const std::size_t entries = starts.size() < 2 ? 0 : starts.size() - 1;
  const std::size_t count = count_states(text, starts);
  // State numbers and the hit bit share 32 bits.
  if (count >= kHit - 1) return false;
  const auto total = static_cast<std::uint32_t>(count);

  std::vector<std::uint32_t> root(256, 0);
  std::vector<State> states(count + 1, State{kUnset, 0});
  std::vector<unsigned char> labels(count + 1, 0);

  // Trie, one depth at a time. At each depth the entries still longer than
  // it are visited in sorted order, each with the state its prefix of that
  // depth reached; equal (state, next byte) pairs are neighbours, so the
  // new states come out breadth first with every state's children together
  // and in ascending byte order.
  {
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
          states[child].link = kHit;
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

  // A state without children gets the first child of the next state, so that
  // every range first_child[s] .. first_child[s + 1] is exact.
  states[total].first_child = total;
  for (std::uint32_t s = total; s-- > 0;) {
    if (states[s].first_child == kUnset) states[s].first_child = states[s + 1].first_child;
  }
  for (std::uint32_t t = states[0].first_child; t < states[1].first_child; ++t) root[labels[t]] = t;

  // Suffix links in breadth-first order, so a link's target (always shallower)
  // is complete before it is used; the hit bit is inherited along the link.
  for (std::uint32_t s = 0; s < total; ++s) {
    const std::uint32_t from = s == 0 ? 0 : states[s].link & ~kHit;
    for (std::uint32_t t = states[s].first_child; t < states[s + 1].first_child; ++t) {
      const std::uint32_t link =
          s == 0 ? 0 : step_in(root.data(), 1, states.data(), labels.data(), from, labels[t], kHit);
      states[t].link |= link | (states[link].link & kHit);
    }
  }

  // Dense rows of the shallowest states, in breadth-first order: a row is its
  // suffix link's row (always an earlier state) with its own children put in.
  const auto rows = static_cast<std::uint32_t>(
      std::min<std::size_t>(count, std::clamp(text.size() / kTextPerDenseRow, kMinDenseRows, kMaxDenseRows)));
  std::vector<std::uint32_t> dense(std::size_t{rows} * 256);
  std::copy(root.begin(), root.end(), dense.begin());
  for (std::uint32_t s = 1; s < rows; ++s) {
    const auto row = dense.begin() + std::ptrdiff_t{s} * 256;
    const auto from = dense.begin() + std::ptrdiff_t{states[s].link & ~kHit} * 256;
    std::copy(from, from + 256, row);
    for (std::uint32_t t = states[s].first_child; t < states[s + 1].first_child; ++t) row[labels[t]] = t;
  }

  // The start filter: the first bytes of every entry, as many as the
  // shortest entry has, up to four.
  std::size_t shortest = 4;
  for (std::size_t i = 0; i < entries; ++i) shortest = std::min(shortest, starts[i + 1] - starts[i]);
  std::vector<std::uint64_t> filter(kNearWords + (std::size_t{1} << (kFarBits - 6)), 0);
  const auto window = static_cast<std::uint32_t>(shortest);
  near_shift_ = window >= 2 ? 8 * (window - 2) : 0;
  for (std::size_t i = 0; i < entries; ++i) {
    std::uint32_t head = 0;
    for (std::size_t k = 0; k < window; ++k) head = (head << 8) | static_cast<unsigned char>(text[starts[i] + k]);
    const std::size_t n = near_bit(head);
    const std::size_t f = far_bit(head);
    filter[n >> 6] |= std::uint64_t{1} << (n & 63);
    filter[kNearWords + (f >> 6)] |= std::uint64_t{1} << (f & 63);
  }

  dense_rows_ = rows;
  starts_filter_ = std::move(filter);
  window_ = window;
  dense_ = std::move(dense);
  states_ = std::move(states);
  labels_ = std::move(labels);
  return true;
}

std::uint32_t Matcher::step(std::uint32_t state, unsigned char byte) const {
  return step_in(dense_.data(), dense_rows_, states_.data(), labels_.data(), state, byte, kHit);
}

bool Matcher::contains_any(std::string_view text, const std::array<unsigned char, 256>& fold) const {
  if (empty() || text.size() < window_) return false;
  // Slide a window of the entries' first-bytes length over the text: the
  // automaton starts at the first window that may begin an entry. No match
  // can begin before it, so the walk from there decides.
  const std::uint32_t mask = window_ == 4 ? 0xFFFF'FFFFu : (std::uint32_t{1} << (8 * window_)) - 1;
  std::uint32_t head = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    head = ((head << 8) | fold[static_cast<unsigned char>(text[i])]) & mask;
    if (i + 1 >= window_ && may_start_entry(head)) return walk(text.substr(i + 1 - window_), fold);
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
  dense_ = {};
  states_ = {};
  labels_ = {};
}

}  // namespace vork
