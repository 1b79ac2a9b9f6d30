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

/// Where an entry line's description text begins, counted from 0: column 33.
inline constexpr std::size_t kEntryTextStart = kPrefixWidth - 1;

/// True when column 26 or column 29 holds the dash of a date MM-DD-YY: the
/// mark of the line that ends the header.
bool has_date_dashes(std::string_view line);

/// The three kinds of line in a listing's body.
enum class BodyLineKind {
  /// A file's own line: column 1 is not a blank and columns 24 to 31 hold a
  /// date MM-DD-YY (a blank may stand for the first digit of the month or
  /// the day).
  kEntry,
  /// More description of the entry above: column 1 is a blank and the line
  /// holds something other than blanks before its line end.
  kContinuation,
  /// Everything else: titles, rulers, page headers, a damaged entry, an
  /// empty line, a line of blanks. Copied as it stands, like the header.
  kHeading,
};

/// The kind of a body line, as the reader handed it out.
BodyLineKind classify_body_line(std::string_view line);

/// True for an entry whose size column does not end in a digit, or reads a
/// lone 0: a file the BBS has nuked.
bool is_nuked_entry(std::string_view line);

/// The part of an entry line written as its prefix: the whole line with its
/// line end when that end begins at or before column 33; else the first 33
/// columns when column 33 is a blank, and the first 32 when it holds text,
/// which then belongs to the description and keeps its column.
std::string_view entry_prefix(std::string_view line);

/// Where a continuation line's text begins, counted from 0: column 33 when
/// columns 2 to 31 are blanks and column 32 is a blank or the bar, so that
/// the bar of the layout is never text; else the line's first byte after
/// column 1 that is not a blank.
std::size_t continuation_text_start(std::string_view line);

}  // namespace vork

#endif  // VORK_LISTING_LISTING_LAYOUT_H_
