#ifndef VORK_FILTERS_COLOR_STRIPPERS_H_
#define VORK_FILTERS_COLOR_STRIPPERS_H_

#include <string>
#include <string_view>

namespace vork {

/// Removes PCBoard colour codes (@X and two code characters) in one pass.
std::string& strip_pcboard_colors(std::string& text);

/// Removes Wild Cat colour codes (@, two code characters, @) in one pass.
std::string& strip_wildcat_colors(std::string& text);

/// Removes PIPE colour codes (| and two code characters) in one pass.
std::string& strip_pipe_colors(std::string& text);

/// Removes ANSI escape sequences (ESC [ ... final character) in one pass.
std::string& strip_ansi(std::string& text);

/// True when `text` holds a byte that can open a colour code ("@", "|" or
/// ESC). Text without one comes out of every stripper unchanged, so callers
/// that chain strippers over short texts test this once instead.
bool may_hold_color_codes(std::string_view text);

/// Removes every family, in the order the measuring and lookup copies use:
/// ANSI, then PIPE, then Wild Cat, then PCBoard.
std::string& strip_all_colors(std::string& text);

}  // namespace vork

#endif  // VORK_FILTERS_COLOR_STRIPPERS_H_
