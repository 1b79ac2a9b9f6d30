#ifndef VORK_FILTERS_CHAR_CLASS_H_
#define VORK_FILTERS_CHAR_CLASS_H_

#include <array>
#include <cstdint>

namespace vork {

/// The byte classes of code page 437 text that the program consults: only the
/// 62 ASCII letters and digits are alphanumeric, and no byte from 0x80 up is.
struct CharClass {
  static constexpr std::uint8_t kAlnum = 1;
  static constexpr std::uint8_t kDigit = 2;

  /// One entry per unsigned byte value.
  static constexpr std::array<std::uint8_t, 256> kTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = kAlnum | kDigit;
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = kAlnum;
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = kAlnum;
    return table;
  }();
};

/// True for the ASCII letters and digits, and for no other byte.
constexpr bool is_alnum(unsigned char c) { return (CharClass::kTable[c] & CharClass::kAlnum) != 0; }

/// True for the ASCII digits 0 to 9 only.
constexpr bool is_digit(unsigned char c) { return (CharClass::kTable[c] & CharClass::kDigit) != 0; }

}  // namespace vork

#endif  // VORK_FILTERS_CHAR_CLASS_H_
