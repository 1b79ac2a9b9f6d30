#ifndef VORK_LISTING_LISTING_LAYOUT_H_
#define VORK_LISTING_LISTING_LAYOUT_H_

#include <cstddef>
#include <string_view>

namespace vork {

/// Opens every continuation line written: 31 blanks, a vertical bar, a blank.
inline constexpr std::string_view kContinuationPrefix = "                               | ";

/// Written after the prefix of an entry that kept no description text.
inline constexpr std::string_view kNoDescription = "No description used.\r\n";

/// The width of an entry's prefix: name, size, date and two blanks.
inline constexpr std::size_t kPrefixWidth = 33;

/// True when column 26 or column 29 holds the dash of a date MM-DD-YY: the
/// mark of the first entry line, which ends the header.
bool has_date_dashes(std::string_view line);

/// True when column 1 is not a blank; continuation lines start with one.
inline bool is_entry_line(std::string_view line) { return line.empty() || line[0] != ' '; }

/// True for an entry whose size column does not end in a digit, or reads a
/// lone 0: a file the BBS has nuked.
bool is_nuked_entry(std::string_view line);

/// The part of an entry line written as its prefix: the first 33 bytes, or
/// the whole line with its line end when that end begins at or before
/// column 33.
std::string_view entry_prefix(std::string_view line);

}  // namespace vork

#endif  // VORK_LISTING_LISTING_LAYOUT_H_
