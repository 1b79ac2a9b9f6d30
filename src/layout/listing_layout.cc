#include "layout/listing_layout.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>

#include "filters/byte_scan.h"
#include "filters/byte_vector.h"
#include "filters/char_class.h"
#include "filters/color_families.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// True when 1-based `column` exists in `line` and holds `ch`.
bool column_is(std::string_view line, std::size_t column, char ch) {
  return line.size() >= column && line[column - 1] == ch;
}

/// True when `c` is a digit 0 to 9.
bool digit(char c) { return is_digit(static_cast<unsigned char>(c)); }

}  // namespace

std::string_view date_shape_name(DateShape shape) {
  switch (shape) {
    case DateShape::kMmDdYy:
      return "MM-DD-YY";
    case DateShape::kMmSlashDdYy:
      return "MM/DD/YY";
    case DateShape::kDdMonYy:
      return "DD-Mon-YY";
    case DateShape::kDdSpaceMonYy:
      return "DD Mon YY";
  }
  return "";
}

std::string ListingLayout::continuation_prefix() const {
  if (!bar) return std::string(text_column - 1, ' ');
  return std::string(text_column - 3, ' ') + "| ";
}

std::string describe_layout(const ListingLayout& layout) {
  std::string bar;
  if (layout.bar) bar = ", continuation bar in column " + std::to_string(layout.text_column - 2);
  if (layout.lead == EntryLead::kUnpaddedName) {
    return "file names, no dates, text after each name, continued from column " + std::to_string(layout.text_column) +
           bar;
  }
  if (layout.lead == EntryLead::kName) {
    std::string sizes;
    if (layout.sized()) sizes = "sizes ending in column " + std::to_string(layout.size_column) + ", ";
    return "file names, no dates, " + sizes + "text from column " + std::to_string(layout.text_column) + bar;
  }
  const std::size_t last = layout.date_column + date_width(layout.shape) - 1;
  std::string text = std::string(date_shape_name(layout.shape)) + " dates in columns " +
                     std::to_string(layout.date_column) + "-" + std::to_string(last) + ", sizes ending in column " +
                     std::to_string(layout.size_column) + ", text from column " + std::to_string(layout.text_column);
  return text + bar;
}

std::string describe_entry_line(const ListingLayout& layout) {
  switch (layout.lead) {
    case EntryLead::kName:
      return "a file name in column 1 and its text from column " + std::to_string(layout.text_column);
    case EntryLead::kUnpaddedName:
      return "a file name with an extension in column 1 and its text after it";
    case EntryLead::kDate:
      break;
  }
  const std::size_t last = layout.date_column + date_width(layout.shape) - 1;
  return "a file name in column 1 and a date " + std::string(date_shape_name(layout.shape)) + " in columns " +
         std::to_string(layout.date_column) + "-" + std::to_string(last);
}

bool has_date_dashes(std::string_view line) {
  // The dashes of the PCBoard date, two and five columns into it.
  const std::size_t date = kPcboardLayout.date_column;
  return column_is(line, date + 2, '-') || column_is(line, date + 5, '-');
}

bool ends_header(std::string_view line, const ListingLayout& layout) {
  if (layout == kPcboardLayout) return has_date_dashes(line);
  return classify_body_line(line, layout) == BodyLineKind::kEntry;
}

namespace layout {

std::size_t first_non_blank(std::string_view line, std::size_t from) {
  // Eight bytes at a time.
  std::size_t i = from;
  for (; i + 8 <= line.size(); i += 8) {
    const std::uint64_t others = ~zero_lanes(load_word(line.data() + i) ^ broadcast(' ')) & 0x8080'8080'8080'8080ull;
    if (others != 0) return i + static_cast<std::size_t>(std::countr_zero(others)) / 8;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return i;
}

int two_columns(char tens, char ones) {
  if (!digit(ones) || !(tens == ' ' || digit(tens))) return -1;
  return (tens == ' ' ? 0 : (tens - '0') * 10) + (ones - '0');
}

bool calendar_day(int yy, int month, int day) {
  if (yy < 0 || month < 0 || day < 0) return false;
  return std::chrono::year_month_day{std::chrono::year(full_year(yy)), std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))}
      .ok();
}

int month_number(const char* p) {
  static constexpr std::string_view kMonths = "janfebmaraprmayjunjulaugsepoctnovdec";
  const char word[3] = {static_cast<char>(p[0] | 0x20), static_cast<char>(p[1] | 0x20), static_cast<char>(p[2] | 0x20)};
  // Setting the 0x20 bit maps capitals onto small letters and no other
  // byte onto a letter.
  for (std::size_t m = 0; m < 12; ++m) {
    if (kMonths.substr(m * 3, 3) == std::string_view(word, 3)) return static_cast<int>(m) + 1;
  }
  return 0;
}

bool has_month_date(std::string_view line, std::size_t at, char separator) {
  if (line.size() < at + 9) return false;
  const char* p = line.data() + at;
  return (p[0] == ' ' || digit(p[0])) && digit(p[1]) && p[2] == separator && p[6] == separator && digit(p[7]) &&
         digit(p[8]) && month_number(p + 3) != 0;
}

namespace {

/// What the first sixteen bytes of a line's text are, one bit per byte (bit
/// k for byte k), no bit for a byte past the text's end: what tells a file
/// name and the blanks after it, all sixteen bytes classified at once.
struct Opening {
  unsigned name = 0;   ///< a byte a file name is made of
  unsigned blank = 0;  ///< a blank
  unsigned dot = 0;    ///< a dot
};

/// The first sixteen bytes of `text` classified. The name bytes are the
/// ASCII letters and digits and the marks !#$%&'()-@^_`{}~: in byte values
/// 0x21-0x29 less the quote, the dash, the digits, 0x40-0x5A (the at sign
/// and capitals) and 0x5E-0x7E less the bar.
[[gnu::always_inline]] inline Opening opening_of(std::string_view text) {
  constexpr std::size_t kWidth = sizeof(ByteVector);
  ByteVector v;
  if (text.size() >= kWidth) {
    v = load_vector(text.data());
  } else {
    // Zeros past the end: no name byte, blank or dot.
    char bytes[kWidth] = {};
    std::memcpy(bytes, text.data(), text.size());
    v = load_vector(bytes);
  }
  const auto within = [&v](unsigned char low, unsigned char count) {
    return reinterpret_cast<ByteVector>(static_cast<ByteVector>(v - low) < count);
  };
  const auto is = [&v](unsigned char byte) { return lanes_equal(v, splat(byte)); };
  const ByteVector name =
      (within(0x21, 9) & ~is('"')) | is('-') | within('0', 10) | within(0x40, 27) | (within(0x5E, 33) & ~is('|'));
  return Opening{lane_bits(name), lane_bits(is(' ')), lane_bits(is('.'))};
}

/// The file name `opening` begins with, as file_name has it.
FileName name_in(const Opening& opening) {
  const auto base = static_cast<std::size_t>(std::countr_zero(~opening.name));
  if (base == 0 || base > 8) return FileName{};
  FileName name;
  std::size_t length = base;
  if (opening.dot >> base & 1) {
    const auto extension = static_cast<std::size_t>(std::countr_zero(~(opening.name >> (base + 1))));
    if (extension == 0 || extension > 3) return FileName{};
    length = base + 1 + extension;
    name.extension = true;
  }
  if ((opening.blank >> length & 1) == 0) return FileName{};
  name.length = length;
  return name;
}

/// first_non_blank(text, from) for the `text` that `opening` classifies,
/// from the bits while they reach; `from` at most 16.
std::size_t first_non_blank_in(const Opening& opening, std::string_view text, std::size_t from) {
  constexpr unsigned kPast = 1u << 16;  // stands for the bytes past the sixteen
  const auto first = static_cast<std::size_t>(std::countr_zero((~opening.blank | kPast) & (~0u << from)));
  if (first == 16 && text.size() > 16) return first_non_blank(text, 16);
  return std::min(first, text.size());
}

}  // namespace

FileName file_name(std::string_view text) { return name_in(opening_of(text)); }

Size size_at(std::string_view text, std::size_t at) {
  Size size;
  if (at >= text.size() || !digit(text[at])) return size;
  std::size_t i = at;
  for (; i < text.size() && (digit(text[i]) || text[i] == ','); ++i) {
    if (digit(text[i])) size.last_digit = i;
  }
  if (i < text.size() && (text[i] == 'K' || text[i] == 'k' || text[i] == 'M' || text[i] == 'm')) ++i;
  if (i < text.size() && text[i] != ' ') return size;
  size.found = true;
  size.end = i;
  return size;
}

bool opens_with_name(std::string_view line, const ListingLayout& layout) {
  const std::string_view text = without_line_end(line);
  const Opening opening = opening_of(text);
  const FileName name = name_in(opening);
  if (name.length == 0) return false;
  // A name is at most 12 bytes: the blanks after it start within the bits.
  const std::size_t after = first_non_blank_in(opening, text, name.length);
  if (layout.lead == EntryLead::kUnpaddedName) return name.extension && after < text.size();
  // The name ends before the column before the text; up to that column,
  // which is a blank, only blanks and one whole size; text at or after the
  // text column.
  const std::size_t before = layout.text_column - 2;  // the index of the column before the text
  if (name.length > before) return false;
  std::size_t i = after;
  if (i < before) {
    const Size size = size_at(text, i);
    if (!size.found || size.end > before) return false;
    i = first_non_blank(text, size.end);
  }
  return i > before && i < text.size();
}

std::size_t unpadded_text_start(std::string_view line) {
  const std::string_view text = without_line_end(line);
  return first_non_blank(text, file_name(text).length);
}

BodyLineKind classify_indented(std::string_view line) {
  const std::string_view text = without_line_end(line);
  return first_non_blank(text, 1) < text.size() ? BodyLineKind::kContinuation : BodyLineKind::kHeading;
}

std::size_t past_own_bar(std::string_view line, std::size_t from) {
  const std::size_t first = first_non_blank(line, from);
  if (first >= line.size() || line[first] != '|') return from;
  if (pipe_code(line.data(), first, line.size()) != 0) return first;
  return first_non_blank(line, first + 1);
}

std::size_t irregular_text_start(std::string_view line, const ListingLayout& layout) {
  // The first byte after column 1 that is not a blank; when that is the bar
  // in its column, the text begins after it, in the column before the text.
  // Past that column the first such byte is where the text begins once its
  // blanks are gone. A bar anywhere else is the line's own.
  const std::size_t first = first_non_blank(line, 1);
  const std::size_t start = layout.entry_text_start();
  if (first == start - 1 && line[first] == '|') return start;
  return past_own_bar(line, first);
}

}  // namespace layout

}  // namespace vork
