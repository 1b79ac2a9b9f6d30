#ifndef VORK_DIZLIST_FOLD_H_
#define VORK_DIZLIST_FOLD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vork {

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

/// Makes A to Z of the `size` bytes at `bytes` lower case, eight at a time.
/// Each byte is changed or not by itself, so the order of bytes in a word
/// plays no part.
inline void fold_to_lower(char* bytes, std::size_t size) {
  const auto fold_word = [bytes](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    word = lower_word(word);
    std::memcpy(bytes + at, &word, 8);
  };
  if (size < 8) {
    for (std::size_t k = 0; k < size; ++k)
      bytes[k] = static_cast<char>(lower_byte(static_cast<unsigned char>(bytes[k])));
    return;
  }
  // The last word may overlap the one before: folding a byte twice changes
  // nothing more.
  for (std::size_t k = 0; k + 8 < size; k += 8) fold_word(k);
  fold_word(size - 8);
}

}  // namespace vork

#endif  // VORK_DIZLIST_FOLD_H_
