#ifndef VORK_FILTERS_BYTE_SCAN_H_
#define VORK_FILTERS_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vork {

/// Eight bytes at `p` as one word, whatever their alignment.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

/// A word with `byte` in each of its eight bytes.
constexpr std::uint64_t broadcast(unsigned char byte) { return 0x0101'0101'0101'0101ull * byte; }

/// Nonzero when some byte of `word` is zero.
constexpr std::uint64_t has_zero_byte(std::uint64_t word) {
  return (word - 0x0101'0101'0101'0101ull) & ~word & 0x8080'8080'8080'8080ull;
}

/// The index of the first byte of `text` from 0x80 up, or text.size() when
/// there is none; eight bytes at a time.
inline std::size_t find_high_byte(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (load_word(text.data() + i) & 0x8080'8080'8080'8080ull) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace vork

#endif  // VORK_FILTERS_BYTE_SCAN_H_
