#ifndef VORK_FILTERS_COLOR_FAMILIES_H_
#define VORK_FILTERS_COLOR_FAMILIES_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace vork {

/// How many bytes the code that opens at s[at], where the family's lead byte
/// stands, takes of the `size` bytes at `s`; 0 when no code opens there.
using CodeShape = std::size_t (*)(const char* s, std::size_t at, std::size_t size);

/// True for the sixteen bytes a colour code is made of: 0 to 9 and capital A to F.
constexpr bool is_code_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

/// PCBoard: "@X" and two code characters.
constexpr std::size_t pcboard_code(const char* s, std::size_t at, std::size_t size) {
  return size - at >= 4 && s[at + 1] == 'X' && is_code_char(s[at + 2]) && is_code_char(s[at + 3]) ? 4 : 0;
}

/// Wild Cat: "@", two code characters, "@".
constexpr std::size_t wildcat_code(const char* s, std::size_t at, std::size_t size) {
  return size - at >= 4 && is_code_char(s[at + 1]) && is_code_char(s[at + 2]) && s[at + 3] == '@' ? 4 : 0;
}

/// PIPE: "|" and two code characters.
constexpr std::size_t pipe_code(const char* s, std::size_t at, std::size_t size) {
  return size - at >= 3 && is_code_char(s[at + 1]) && is_code_char(s[at + 2]) ? 3 : 0;
}

/// ANSI: ESC "[", any number of parameter bytes 0x20 to 0x3F, then the
/// final byte 0x40 to 0x7E that ends the sequence and goes with it. Any other
/// byte (a control byte, 0x7F, a byte from 0x80 up) ends the sequence and
/// stays, looked at afresh: an escape byte there may open the next sequence.
/// The end of the text ends one too.
constexpr std::size_t ansi_sequence(const char* s, std::size_t at, std::size_t size) {
  if (size - at < 2 || s[at + 1] != '[') return 0;
  std::size_t end = at + 2;
  while (end < size && static_cast<unsigned char>(s[end]) >= 0x20 && static_cast<unsigned char>(s[end]) <= 0x3F) ++end;
  if (end < size && static_cast<unsigned char>(s[end]) >= 0x40 && static_cast<unsigned char>(s[end]) <= 0x7E) ++end;
  return end - at;
}

/// How many bytes, s[at] and those after it, the family's shape read to
/// find that the code at s[at] takes `length` bytes (0: no code opens
/// there). Bytes past these cannot change its answer.
using CodeReach = std::size_t (*)(const char* s, std::size_t at, std::size_t size, std::size_t length);

/// The reach of a shape that reads `N` bytes, or those up to the end.
template <std::size_t N>
constexpr std::size_t fixed_reach(const char*, std::size_t at, std::size_t size, std::size_t) {
  return size - at < N ? size - at : N;
}

/// The reach of ansi_sequence: the escape byte and the byte after it; for a
/// sequence, also the byte that ended its parameters when that is not the
/// final byte (which the sequence takes) and the text goes on.
constexpr std::size_t ansi_reach(const char* s, std::size_t at, std::size_t size, std::size_t length) {
  if (length == 0) return size - at < 2 ? size - at : 2;
  const unsigned char last = static_cast<unsigned char>(s[at + length - 1]);
  const bool final_taken = length > 2 && last >= 0x40 && last <= 0x7E;
  return final_taken || at + length == size ? length : length + 1;
}

/// One family of colour codes: the byte its codes open with, their shape,
/// and the switch that strips them.
struct ColorFamily {
  std::string_view name;  ///< as the usage text and the settings echo name it
  char letter;            ///< the switch that strips the family, after its dash
  unsigned char lead;     ///< the byte every code of the family opens with
  CodeShape shape;        ///< the length of the code at a lead byte
  CodeReach reach;        ///< the bytes the shape reads there
};

/// Every family. The description pipeline strips the families a run names in
/// this order; the copies made for measuring words and for the list lookup
/// strip all of them in the reverse order. A family is added here, with its
/// code shape and its reach above; the strippers, the scans for lead bytes
/// and the switch follow from its row.
inline constexpr std::array<ColorFamily, 4> kColorFamilies = {{
    {"PCBoard", 'p', '@', pcboard_code, fixed_reach<4>},
    {"Wild Cat", 'c', '@', wildcat_code, fixed_reach<4>},
    {"PIPE", 'i', '|', pipe_code, fixed_reach<3>},
    {"ANSI", 'a', 0x1B, ansi_sequence, ansi_reach},
}};

/// A set of families: bit i stands for kColorFamilies[i].
using ColorSet = unsigned;

/// The set of the one family kColorFamilies[i].
constexpr ColorSet family_bit(std::size_t i) { return ColorSet{1} << i; }

/// The index in kColorFamilies of the family the switch letter strips.
consteval std::size_t family_index(char letter) {
  std::size_t i = 0;
  while (kColorFamilies[i].letter != letter) ++i;  // past the end: a compile error
  return i;
}

/// The families whose codes open with `byte`.
constexpr ColorSet families_led_by(unsigned char byte) {
  ColorSet set = 0;
  for (std::size_t i = 0; i < kColorFamilies.size(); ++i) {
    if (kColorFamilies[i].lead == byte) set |= family_bit(i);
  }
  return set;
}

}  // namespace vork

#endif  // VORK_FILTERS_COLOR_FAMILIES_H_
