#include "listing/listing_layout.h"

#include <bit>
#include <cstdint>

#include "filters/byte_scan.h"
#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// True when 1-based `column` exists in `line` and holds `ch`.
bool column_is(std::string_view line, std::size_t column, char ch) {
  return line.size() >= column && line[column - 1] == ch;
}

/// The index of the first byte of `line` at or after `from` that is not a
/// blank, or line.size() when there is none; eight bytes at a time.
std::size_t first_non_blank(std::string_view line, std::size_t from) {
  std::size_t i = from;
  for (; i + 8 <= line.size(); i += 8) {
    const std::uint64_t others = ~zero_lanes(load_word(line.data() + i) ^ broadcast(' ')) & 0x8080'8080'8080'8080ull;
    if (others != 0) return i + static_cast<std::size_t>(std::countr_zero(others)) / 8;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return i;
}

}  // namespace

bool has_date_dashes(std::string_view line) { return column_is(line, 26, '-') || column_is(line, 29, '-'); }

namespace layout {

BodyLineKind classify_indented(std::string_view line) {
  const std::string_view text = without_line_end(line);
  return first_non_blank(text, 1) < text.size() ? BodyLineKind::kContinuation : BodyLineKind::kHeading;
}

std::size_t irregular_text_start(std::string_view line) {
  // The first byte after column 1 that is not a blank; when that is the bar
  // in column 32, the text begins after it, in column 33. Past column 32 the
  // first such byte is where column 33's text begins once its blanks are gone.
  const std::size_t first = first_non_blank(line, 1);
  return first == kEntryTextStart - 1 && line[first] == '|' ? kEntryTextStart : first;
}

}  // namespace layout

bool is_nuked_entry(std::string_view line) {
  if (line.size() < 21) return true;
  if (!is_digit(static_cast<unsigned char>(line[20]))) return true;
  return line[19] == ' ' && line[20] == '0';
}

}  // namespace vork
