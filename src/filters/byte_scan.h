#ifndef VORK_FILTERS_BYTE_SCAN_H_
#define VORK_FILTERS_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vork {

/// Eight bytes at `p` as one word, whatever their alignment, the first byte
/// in the lowest lane on every machine: lane k holds p[k].
inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

/// A word with `byte` in each of its eight bytes.
constexpr std::uint64_t broadcast(unsigned char byte) { return 0x0101'0101'0101'0101ull * byte; }

/// Nonzero when some byte of `word` is zero.
constexpr std::uint64_t has_zero_byte(std::uint64_t word) {
  return (word - 0x0101'0101'0101'0101ull) & ~word & 0x8080'8080'8080'8080ull;
}

/// The number of lanes of `lanes` with bit 7 set, for a word whose other bits
/// are clear (as the *_lanes functions give): one multiply, no table.
constexpr int count_lanes(std::uint64_t lanes) {
  return static_cast<int>(((lanes >> 7) * 0x0101'0101'0101'0101ull) >> 56);
}

/// Bit 7 set in every byte lane of `word` that is zero, and nowhere else.
constexpr std::uint64_t zero_lanes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F'7F7F'7F7F'7F7Full;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

/// Bit 7 set in every byte lane of `word` that holds an ASCII letter or
/// digit, and nowhere else: the alphanumeric class of eight bytes at once.
constexpr std::uint64_t alnum_lanes(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080'8080'8080'8080ull;
  const std::uint64_t low7 = word & ~kHigh;
  // For 7-bit lanes x + (0x80 - lo) sets bit 7 when x >= lo, and
  // x + (0x7F - hi) sets it when x > hi; no lane carries into the next.
  const auto in_range = [](std::uint64_t x, unsigned char lo, unsigned char hi) {
    return (x + broadcast(static_cast<unsigned char>(0x80 - lo))) &
           ~(x + broadcast(static_cast<unsigned char>(0x7F - hi)));
  };
  const std::uint64_t digit = in_range(low7, '0', '9');
  const std::uint64_t letter = in_range(low7 | broadcast(0x20), 'a', 'z');  // A-Z folded onto a-z
  return (digit | letter) & ~word & kHigh;
}

/// Bit 7 set in every byte lane of `word` that holds an ASCII digit 0 to 9,
/// and nowhere else.
constexpr std::uint64_t digit_lanes(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080'8080'8080'8080ull;
  const std::uint64_t low7 = word & ~kHigh;
  // As in alnum_lanes: bit 7 of x + (0x80 - '0') says x >= '0', of
  // x + (0x7F - '9') that x > '9'.
  return (low7 + broadcast(0x80 - '0')) & ~(low7 + broadcast(0x7F - '9')) & ~word & kHigh;
}

/// The index of the first byte of `text` from 0x80 up, or text.size() when
/// there is none; sixteen bytes at a time, then eight.
inline std::size_t find_high_byte(std::string_view text) {
  std::size_t i = 0;
  for (; i + 16 <= text.size(); i += 16) {
    std::uint64_t half[2];
    std::memcpy(half, text.data() + i, sizeof half);
    if ((half[0] | half[1]) & 0x8080'8080'8080'8080ull) break;
  }
  for (; i + 8 <= text.size(); i += 8) {
    if (load_word(text.data() + i) & 0x8080'8080'8080'8080ull) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace vork

#endif  // VORK_FILTERS_BYTE_SCAN_H_
