#ifndef VORK_FILTERS_STRINGS_H_
#define VORK_FILTERS_STRINGS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vork {

/// The piece of `text` that starts at 1-based `position` and holds at most
/// `count` bytes; empty for a count of zero or less or a position past the end.
/// The result is a view into `text`.
std::string_view substring(std::string_view text, int position, int count);

/// The part of `text` between its leading and its trailing blanks (0x20
/// only), as a view into it.
std::string_view trimmed_blanks(std::string_view text);

/// The same, inline for the usual text, which has no blank at either end.
inline std::string_view trimmed_view(std::string_view text) {
  if (!text.empty() && text.front() != ' ' && text.back() != ' ') return text;
  return trimmed_blanks(text);
}

/// Changes A to Z into a to z; no other byte changes.
std::string& to_lower(std::string& text);

/// Changes a to z into A to Z; no other byte changes.
std::string& to_upper(std::string& text);

/// The length of the line's own line end: 2 for CR LF, 1 for a lone LF, 0
/// for none. Asked of every body line, so inline.
inline std::size_t line_end_length(std::string_view line) {
  if (line.empty() || line.back() != '\n') return 0;
  return line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
}

/// The line less its own line end.
inline std::string_view without_line_end(std::string_view line) {
  return line.substr(0, line.size() - line_end_length(line));
}

}  // namespace vork

#endif  // VORK_FILTERS_STRINGS_H_
