#ifndef VORK_LISTING_LISTING_LAYOUT_H_
#define VORK_LISTING_LISTING_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/byte_scan.h"
#include "filters/strings.h"

namespace vork {

/// Opens every continuation line written: 31 blanks, a vertical bar, a blank.
inline constexpr std::string_view kContinuationPrefix = "                               | ";

/// Ends every line the body pass writes of its own (a description line, a
/// line break of the word wrap, the placeholder); lines copied keep their own.
inline constexpr std::string_view kLineEnd = "\r\n";

/// Written after the prefix of an entry that kept no description text, then
/// the line end.
inline constexpr std::string_view kNoDescription = "No description used.";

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

// Every body line is classified, and most are entry lines and continuation
// lines of the layout's own form, so those are told here, inline; the rest
// in listing_layout.cc.

namespace layout {

/// True when columns 24 to 31 of `line` hold a date MM-DD-YY, all eight
/// bytes tested at once.
inline bool has_date(std::string_view line) {
  if (line.size() < 31) return false;
  constexpr std::uint64_t kDashLanes = 0xFFull << 16 | 0xFFull << 40;  // columns 26 and 29
  const std::uint64_t date = load_word(line.data() + 23);               // lane k: column 24 + k
  if ((date & kDashLanes) != (broadcast('-') & kDashLanes)) return false;
  // A blank may stand for the first digit of the month (lane 0) or the day
  // (lane 3): blanks there become zeros, the dashes too, and then all eight
  // must be digits. A blank is 0x20 and a zero 0x30: the 0x10 bit comes from
  // the blank lane's bit 7, shifted.
  const std::uint64_t blanks = zero_lanes(date ^ broadcast(' ')) & (0x80ull | 0x80ull << 24);
  const std::uint64_t digits = (date & ~kDashLanes) | (broadcast('0') & kDashLanes) | (blanks >> 3);
  return digit_lanes(digits) == 0x8080'8080'8080'8080ull;
}

/// The kind of a line that starts with a blank and has no bar in column 32.
BodyLineKind classify_indented(std::string_view line);

/// Where the text of a continuation line not of the layout's own form begins.
std::size_t irregular_text_start(std::string_view line);

/// True when the eight bytes at `p` are all blanks.
inline bool eight_blanks(const char* p) { return load_word(p) == broadcast(' '); }

}  // namespace layout

inline BodyLineKind classify_body_line(std::string_view line) {
  if (line.empty()) return BodyLineKind::kHeading;
  if (line[0] != ' ') return layout::has_date(line) ? BodyLineKind::kEntry : BodyLineKind::kHeading;
  // The layout's own continuation line has its bar in column 32, before any
  // line end: no need to look further.
  if (line.size() >= kEntryTextStart && line[kEntryTextStart - 1] == '|') return BodyLineKind::kContinuation;
  return layout::classify_indented(line);
}

inline std::size_t continuation_text_start(std::string_view line) {
  if (line.size() >= kEntryTextStart) {
    const char* p = line.data();
    const char bar = p[kEntryTextStart - 1];
    if ((bar == '|' || bar == ' ') && layout::eight_blanks(p + 1) && layout::eight_blanks(p + 9) &&
        layout::eight_blanks(p + 17) && layout::eight_blanks(p + 23)) {
      return kEntryTextStart;
    }
  }
  return layout::irregular_text_start(line);
}

inline std::string_view entry_prefix(std::string_view line) {
  // A line end (CR LF at most) that begins at or before column 33 leaves the
  // line at most 34 bytes long.
  if (line.size() <= kPrefixWidth + 1 && without_line_end(line).size() < kPrefixWidth) return line;
  return line.substr(0, line[kPrefixWidth - 1] == ' ' ? kPrefixWidth : kPrefixWidth - 1);
}

}  // namespace vork

#endif  // VORK_LISTING_LISTING_LAYOUT_H_
