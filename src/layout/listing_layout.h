#ifndef VORK_LAYOUT_LISTING_LAYOUT_H_
#define VORK_LAYOUT_LISTING_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "filters/byte_scan.h"
#include "filters/strings.h"

namespace vork {

/// Ends every line the body pass writes of its own (a description line, a
/// line break of the word wrap, the placeholder); lines copied keep their own.
inline constexpr std::string_view kLineEnd = "\r\n";

/// Written after the prefix of an entry that kept no description text, then
/// the line end.
inline constexpr std::string_view kNoDescription = "No description used.";

/// The ways an entry line may write its date, in the order the learner
/// prefers them.
enum class DateShape : std::uint8_t {
  kMmDdYy,        ///< 12-31-95, a blank for the first digit of month or day
  kMmSlashDdYy,   ///< 12/31/95, the same with slashes
  kDdMonYy,       ///< 31-Dec-95, the month's English abbreviation in any letter case
  kDdSpaceMonYy,  ///< 31 Dec 95, the same with blanks
};

/// The number of date shapes.
inline constexpr std::size_t kDateShapeCount = 4;

/// The columns a date of `shape` takes.
constexpr std::size_t date_width(DateShape shape) {
  return shape == DateShape::kMmDdYy || shape == DateShape::kMmSlashDdYy ? 8 : 9;
}

/// The shape's name as the learned-layout line gives it.
std::string_view date_shape_name(DateShape shape);

/// What tells an entry line from the other lines of a listing's body.
enum class EntryLead : std::uint8_t {
  /// A date of the layout's shape in its columns: the DIR listings.
  kDate,
  /// A file name that ends before the column before the text, then blanks
  /// and at most one size up to that column, then text: FILES.BBS and
  /// name-and-size lists. No date; the size column is optional.
  kName,
  /// A file name with an extension, blanks, then text wherever it begins:
  /// a FILES.BBS that does not pad its names. No date, no size; the text
  /// column (14) serves continuation lines and the word wrap.
  kUnpaddedName,
};

/// Where a listing's columns stand, all 1-based: what opens an entry line,
/// the date's shape and first column, the column of the size's last digit,
/// the column the description text begins in, and whether continuation
/// lines carry a bar. Everything that reads or writes columns of an entry or
/// continuation line takes them from here. The PCBoard DIR columns are
/// kPcboardLayout; other listings get theirs learned from their first lines
/// (layout_learner.h).
struct ListingLayout {
  DateShape shape = DateShape::kMmDdYy;  ///< with EntryLead::kDate only
  std::size_t date_column = 24;          ///< D: the date's first column; 0 with no date
  std::size_t size_column = 21;          ///< S: the size's last digit; 0 with no size
  std::size_t text_column = 34;          ///< T: where an entry's description begins
  bool bar = true;                       ///< continuation lines carry "| " before their text
  /// Dates NN-NN-NN (or with slashes) are year, month, day, not month, day,
  /// year: the records read them so.
  bool year_first = false;
  EntryLead lead = EntryLead::kDate;  ///< what opens an entry line

  /// Entry lines carry a date in its columns.
  bool dated() const { return lead == EntryLead::kDate; }
  /// Entry lines carry a size ending in its column.
  bool sized() const { return size_column != 0; }

  /// The width of an entry's prefix when the column before the text is a
  /// blank: 33 for the PCBoard columns.
  std::size_t prefix_width() const { return text_column - 1; }
  /// Where an entry line's description is cut, counted from 0: the column
  /// before the text, 33 for the PCBoard columns.
  std::size_t entry_text_start() const { return text_column - 2; }
  /// The most colour-free columns a re-flowed line holds: 45 for the PCBoard
  /// columns, none when the text begins past column 78.
  std::size_t wrap_width() const { return text_column < 79 ? 79 - text_column : 0; }
  /// What opens a continuation line written: T-3 blanks, the bar and a
  /// blank, or T-1 blanks for a listing without bars.
  std::string continuation_prefix() const;

  friend bool operator==(const ListingLayout&, const ListingLayout&) = default;
};

/// The PCBoard DIR columns: size ending in column 21, date MM-DD-YY in 24
/// to 31, text from 34, continuation lines of 31 blanks and "| ".
inline constexpr ListingLayout kPcboardLayout{};

/// The columns of a listing led by file names (`lead` kName or
/// kUnpaddedName): no date, sizes ending in `size_column` (0 for none), text
/// from `text_column`.
constexpr ListingLayout name_led_layout(EntryLead lead, std::size_t size_column, std::size_t text_column, bool bar) {
  ListingLayout layout;
  layout.lead = lead;
  layout.date_column = 0;
  layout.size_column = size_column;
  layout.text_column = text_column;
  layout.bar = bar;
  return layout;
}

/// What opens a continuation line in the PCBoard columns: 31 blanks, the
/// bar and a blank.
inline constexpr std::string_view kPcboardContinuation = "                               | ";

/// The learned-layout line's text: "DD-Mon-YY dates in columns 23-31, sizes
/// ending in column 21, text from column 34".
std::string describe_layout(const ListingLayout& layout);

/// True when column 26 or column 29 holds the dash of a date MM-DD-YY: the
/// mark of the line that ends a PCBoard listing's header.
bool has_date_dashes(std::string_view line);

/// What an entry line has, for the warning of a listing with none: "a file
/// name in column 1 and a date MM-DD-YY in columns 24-31".
std::string describe_entry_line(const ListingLayout& layout);

/// True when a line that is no piece of a longer one ends the header: a dash
/// in column 26 or 29 for the PCBoard columns, else an entry line.
bool ends_header(std::string_view line, const ListingLayout& layout);

/// The three kinds of line in a listing's body.
enum class BodyLineKind {
  /// A file's own line: column 1 is not a blank and the layout's date stands
  /// in its columns (a blank may stand for the first digit of the month or
  /// the day), or, in a layout led by names, the line opens as its entry
  /// lines do.
  kEntry,
  /// More description of the entry above: column 1 is a blank and the line
  /// holds something other than blanks before its line end.
  kContinuation,
  /// Everything else: titles, rulers, page headers, a damaged entry, an
  /// empty line, a line of blanks. Copied as it stands, like the header.
  kHeading,
};

/// The kind of a body line, as the reader handed it out.
BodyLineKind classify_body_line(std::string_view line, const ListingLayout& layout);

/// True for an entry whose size column does not end in a digit, or reads a
/// lone 0: a file the BBS has nuked. Never in a layout without sizes. Asked
/// of every entry line, so inline.
inline bool is_nuked_entry(std::string_view line, const ListingLayout& layout) {
  if (!layout.sized()) return false;
  const std::size_t s = layout.size_column;
  if (line.size() < s) return true;
  const char last = line[s - 1];
  if (static_cast<unsigned char>(last - '0') > 9) return true;
  return s >= 2 && line[s - 2] == ' ' && last == '0';
}

/// The part of an entry line written as its prefix: the whole line with its
/// line end when that end begins at or before the column before the text;
/// else the columns up to that one when it is a blank, and one fewer when it
/// holds text, which then belongs to the description and keeps its column.
/// In an unpadded FILES.BBS: the name and the blanks after it.
std::string_view entry_prefix(std::string_view line, const ListingLayout& layout);

/// Where an entry line's description is cut, counted from 0: the column
/// before the text, or in an unpadded FILES.BBS the end of the line's prefix.
std::size_t entry_text_start(std::string_view line, const ListingLayout& layout);

/// Where a continuation line's text begins, counted from 0: at the column
/// before the text (33) when the columns before the bar's are blanks and the
/// bar's (32) is a blank or the bar, so that the bar of the layout is never
/// text; else the line's first byte after column 1 that is not a blank. A
/// bar that opens the text of a line without one in its own column is the
/// line's bar all the same: the text begins after it and its blanks, unless
/// it opens a PIPE colour code.
std::size_t continuation_text_start(std::string_view line, const ListingLayout& layout);

// Every body line is classified, and most are entry lines and continuation
// lines of the layout's own form, so those are told here, inline; the rest
// in listing_layout.cc.

namespace layout {

/// True when the eight columns from index `at` of `line` hold a date
/// MM-DD-YY whose separators are `separator`, all eight bytes tested at once.
inline bool has_numeric_date(std::string_view line, std::size_t at, char separator) {
  if (line.size() < at + 8) return false;
  constexpr std::uint64_t kDashLanes = 0xFFull << 16 | 0xFFull << 40;  // the separators' lanes
  const std::uint64_t date = load_word(line.data() + at);              // lane k: index at + k
  if ((date & kDashLanes) != (broadcast(static_cast<unsigned char>(separator)) & kDashLanes)) return false;
  // A blank may stand for the first digit of the month (lane 0) or the day
  // (lane 3): blanks there become zeros, the separators too, and then all
  // eight must be digits. A blank is 0x20 and a zero 0x30: the 0x10 bit
  // comes from the blank lane's bit 7, shifted.
  const std::uint64_t blanks = zero_lanes(date ^ broadcast(' ')) & (0x80ull | 0x80ull << 24);
  const std::uint64_t digits = (date & ~kDashLanes) | (broadcast('0') & kDashLanes) | (blanks >> 3);
  return digit_lanes(digits) == 0x8080'8080'8080'8080ull;
}

/// The month 1 to 12 whose English abbreviation, in any letter case, the
/// three bytes at `p` spell; 0 when none.
int month_number(const char* p);

/// The value of a date's two columns, the first of which may be a blank
/// (" 5" is 5); -1 when they are no such number.
int two_columns(char tens, char ones);

/// The year of a date's two-digit year: 80 to 99 are 19xx, 00 to 79 20xx.
inline int full_year(int yy) { return yy >= 80 ? 1900 + yy : 2000 + yy; }

/// True when a two-digit year, a month and a day make a day of the
/// calendar; false when any of them is negative.
bool calendar_day(int yy, int month, int day);

/// The index of the first byte of `line` at or after `from` that is not a
/// blank, or line.size() when there is none.
std::size_t first_non_blank(std::string_view line, std::size_t from);

/// True when the nine columns from index `at` of `line` hold a date
/// DD-Mon-YY whose separators are `separator`.
bool has_month_date(std::string_view line, std::size_t at, char separator);

/// True when a date of `shape` stands from index `at` of `line`.
inline bool has_date_at(std::string_view line, std::size_t at, DateShape shape) {
  switch (shape) {
    case DateShape::kMmDdYy:
      return has_numeric_date(line, at, '-');
    case DateShape::kMmSlashDdYy:
      return has_numeric_date(line, at, '/');
    case DateShape::kDdMonYy:
      return has_month_date(line, at, '-');
    case DateShape::kDdSpaceMonYy:
      return has_month_date(line, at, ' ');
  }
  return false;
}

/// True when the layout's date stands in its columns of `line`.
inline bool has_date(std::string_view line, const ListingLayout& layout) {
  return has_date_at(line, layout.date_column - 1, layout.shape);
}

/// How many bytes of `text` a file name takes at its start, and whether it
/// has an extension: one to eight name bytes (ASCII letters, digits and
/// !#$%&'()-@^_`{}~), perhaps a dot and one to three more, then a blank. A
/// length of 0 when `text` opens with none.
struct FileName {
  std::size_t length = 0;
  bool extension = false;
};
FileName file_name(std::string_view text);

/// A size at index `at` of `text`: digits and commas begun by a digit,
/// perhaps closed by K, k, M or m, followed by a blank or the end. Where it
/// ends (one past) and where its last digit stands.
struct Size {
  bool found = false;
  std::size_t end = 0;
  std::size_t last_digit = 0;
};
Size size_at(std::string_view text, std::size_t at);

/// True when a line whose column 1 is not a blank is an entry line of a
/// layout led by names.
bool opens_with_name(std::string_view line, const ListingLayout& layout);

/// Where the text of an unpadded FILES.BBS entry line begins, counted from
/// 0: the first byte after its name that is not a blank.
std::size_t unpadded_text_start(std::string_view line);

/// The kind of a line that starts with a blank and has no bar in its column.
BodyLineKind classify_indented(std::string_view line);

/// Where the text of a continuation line not of the layout's own form begins.
std::size_t irregular_text_start(std::string_view line, const ListingLayout& layout);

/// `from` moved past a bar that opens the text and the blanks after it,
/// unless the bar opens a PIPE colour code.
std::size_t past_own_bar(std::string_view line, std::size_t from);

/// True when the line opens as the PCBoard continuation line does: 31
/// blanks and the bar, its 32 bytes compared at once. Its text is then cut
/// from the column before the text, as continuation_text_start has it.
inline bool opens_pcboard_continuation(std::string_view line) {
  constexpr std::size_t kOpening = 32;
  return line.size() >= kOpening && std::memcmp(line.data(), kPcboardContinuation.data(), kOpening) == 0;
}

/// True when the `n` bytes at `p` are all blanks; eight at a time, the last
/// eight overlapping the ones before: from 8 to 16 bytes, two words.
inline bool all_blanks(const char* p, std::size_t n) {
  if (n < 8) {
    for (; n > 0; --n, ++p) {
      if (*p != ' ') return false;
    }
    return true;
  }
  if (n <= 16) return load_word(p) == broadcast(' ') && load_word(p + n - 8) == broadcast(' ');
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    if (load_word(p + i) != broadcast(' ')) return false;
  }
  return load_word(p + n - 8) == broadcast(' ');
}

/// True when the line opens as the layout's own continuation line does:
/// blanks up to the bar's column (T-3 of them) and the bar. Such a line is
/// a continuation line whose text is cut from the column before the text,
/// as classify_body_line and continuation_text_start have it, in a layout
/// with bars or without. With the bar in column 1 no line opens so.
inline bool opens_own_continuation(std::string_view line, const ListingLayout& layout) {
  const std::size_t bar = layout.text_column - 3;  // the bar's index
  return line.size() > bar && line[bar] == '|' && bar >= 1 && all_blanks(line.data(), bar);
}

}  // namespace layout

inline BodyLineKind classify_body_line(std::string_view line, const ListingLayout& layout) {
  if (line.empty()) return BodyLineKind::kHeading;
  if (line[0] != ' ') {
    const bool entry = layout.dated() ? layout::has_date(line, layout) : layout::opens_with_name(line, layout);
    return entry ? BodyLineKind::kEntry : BodyLineKind::kHeading;
  }
  // The layout's own continuation line has its bar in its column, before
  // any line end: no need to look further.
  const std::size_t bar = layout.text_column - 3;  // the bar's index
  if (line.size() > bar && line[bar] == '|') return BodyLineKind::kContinuation;
  return layout::classify_indented(line);
}

inline std::size_t continuation_text_start(std::string_view line, const ListingLayout& layout) {
  const std::size_t start = layout.entry_text_start();
  if (line.size() >= start) {
    const char bar = line[start - 1];
    if ((bar == '|' || bar == ' ') && layout::all_blanks(line.data() + 1, start - 2)) {
      return bar == '|' ? start : layout::past_own_bar(line, start);
    }
  }
  return layout::irregular_text_start(line, layout);
}

inline std::size_t entry_text_start(std::string_view line, const ListingLayout& layout) {
  if (layout.lead == EntryLead::kUnpaddedName) return layout::unpadded_text_start(line);
  return layout.entry_text_start();
}

inline std::string_view entry_prefix(std::string_view line, const ListingLayout& layout) {
  if (layout.lead == EntryLead::kUnpaddedName) return line.substr(0, layout::unpadded_text_start(line));
  // A line end (CR LF at most) that begins at or before the column before
  // the text leaves the line at most one byte longer than the prefix.
  const std::size_t width = layout.prefix_width();
  if (line.size() <= width + 1 && without_line_end(line).size() < width) return line;
  return line.substr(0, line[width - 1] == ' ' ? width : width - 1);
}

}  // namespace vork

#endif  // VORK_LAYOUT_LISTING_LAYOUT_H_
