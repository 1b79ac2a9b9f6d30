#ifndef VORK_FILTERS_STRINGS_H_
#define VORK_FILTERS_STRINGS_H_

#include <string>
#include <string_view>

namespace vork {

/// The piece of `text` that starts at 1-based `position` and holds at most
/// `count` bytes; empty for a count of zero or less or a position past the end.
/// The result is a view into `text`.
std::string_view substring(std::string_view text, int position, int count);

/// Removes the run of `ch` at the very start of `text`.
std::string& strip_leading(std::string& text, char ch);

/// Removes the blanks (0x20 only) at the end of `text`, then those at its start.
std::string& trim_spaces(std::string& text);

/// The blanks-trimmed part of `text`, as a view: the same bytes trim_spaces keeps.
std::string_view trimmed_view(std::string_view text);

/// Reverses the bytes of `text`.
std::string& reverse_text(std::string& text);

/// Changes A to Z into a to z; no other byte changes.
std::string& to_lower(std::string& text);

/// Changes a to z into A to Z; no other byte changes.
std::string& to_upper(std::string& text);

/// True when both texts hold the same bytes in the same order.
bool text_equals(std::string_view a, std::string_view b);

}  // namespace vork

#endif  // VORK_FILTERS_STRINGS_H_
