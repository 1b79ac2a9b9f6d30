#ifndef VORK_FILTERS_COLOR_STRIPPERS_H_
#define VORK_FILTERS_COLOR_STRIPPERS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vork {

/// Removes PCBoard colour codes (@X and two code characters) in one pass.
std::string& strip_pcboard_colors(std::string& text);

/// Removes Wild Cat colour codes (@, two code characters, @) in one pass.
std::string& strip_wildcat_colors(std::string& text);

/// Removes PIPE colour codes (| and two code characters) in one pass.
std::string& strip_pipe_colors(std::string& text);

/// Removes ANSI escape sequences in one pass: ESC [, any bytes 0x20 to 0x3F,
/// and the final byte 0x40 to 0x7E that ends them.
std::string& strip_ansi(std::string& text);

/// Bits of color_lead_ins: which bytes that can open a colour code occur.
enum ColorLeadIn : unsigned {
  kLeadInAt = 1,    ///< "@": PCBoard and Wild Cat codes
  kLeadInBar = 2,   ///< "|": PIPE codes
  kLeadInEsc = 4,   ///< ESC: ANSI sequences
};

/// Which lead-in bytes `text` holds. A stripper whose lead-in is absent
/// leaves the text unchanged, and stripping never brings one in, so callers
/// that chain strippers over short texts test this once and skip the rest.
unsigned color_lead_ins(std::string_view text);

/// The index of the first byte at or after `from` that can open a colour
/// code ("@", "|" or ESC), or text.size() when there is none.
std::size_t find_color_lead_in(std::string_view text, std::size_t from);

/// True when `text` holds a byte that can open a colour code.
inline bool may_hold_color_codes(std::string_view text) { return color_lead_ins(text) != 0; }

/// Removes every family, in the order the measuring and lookup copies use:
/// ANSI, then PIPE, then Wild Cat, then PCBoard.
std::string& strip_all_colors(std::string& text);

}  // namespace vork

#endif  // VORK_FILTERS_COLOR_STRIPPERS_H_
