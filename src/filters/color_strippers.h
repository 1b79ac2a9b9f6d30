#ifndef VORK_FILTERS_COLOR_STRIPPERS_H_
#define VORK_FILTERS_COLOR_STRIPPERS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/color_families.h"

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

/// Removes the codes of every family in `families`, one pass each, in the
/// order of kColorFamilies.
std::string& strip_colors(std::string& text, ColorSet families);

/// The families whose lead byte `text` holds. A stripper whose lead byte is
/// absent leaves the text unchanged, and stripping never brings one in, so
/// callers that chain strippers over short texts test this once and skip
/// the rest.
ColorSet color_lead_ins(std::string_view text);

/// The index of the first byte at or after `from` that can open a colour
/// code (the lead byte of some family), or text.size() when there is none.
std::size_t find_color_lead_in(std::string_view text, std::size_t from);

/// True when `text` holds a byte that can open a colour code.
inline bool may_hold_color_codes(std::string_view text) { return color_lead_ins(text) != 0; }

/// Removes every family, in the order the measuring and lookup copies use:
/// the reverse of kColorFamilies.
std::string& strip_all_colors(std::string& text);

}  // namespace vork

#endif  // VORK_FILTERS_COLOR_STRIPPERS_H_
