#include "listing/listing_layout.h"

#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// True when 1-based `column` exists in `line` and holds `ch`.
bool column_is(std::string_view line, std::size_t column, char ch) {
  return line.size() >= column && line[column - 1] == ch;
}

/// True when `c` is a digit, or a blank where a date may leave out a leading zero.
bool digit_or_blank(char c) { return c == ' ' || is_digit(static_cast<unsigned char>(c)); }

/// True when columns 24 to 31 of `line` hold a date MM-DD-YY.
bool has_date(std::string_view line) {
  if (line.size() < 31) return false;
  const auto digit = [line](std::size_t column) { return is_digit(static_cast<unsigned char>(line[column - 1])); };
  return line[25] == '-' && line[28] == '-' && digit_or_blank(line[23]) && digit(25) && digit_or_blank(line[26]) &&
         digit(28) && digit(30) && digit(31);
}

}  // namespace

bool has_date_dashes(std::string_view line) { return column_is(line, 26, '-') || column_is(line, 29, '-'); }

BodyLineKind classify_body_line(std::string_view line) {
  if (line.empty()) return BodyLineKind::kHeading;
  if (line[0] != ' ') return has_date(line) ? BodyLineKind::kEntry : BodyLineKind::kHeading;
  const std::string_view text = without_line_end(line);
  return text.find_first_not_of(' ') == std::string_view::npos ? BodyLineKind::kHeading
                                                                 : BodyLineKind::kContinuation;
}

bool is_nuked_entry(std::string_view line) {
  if (line.size() < 21) return true;
  if (!is_digit(static_cast<unsigned char>(line[20]))) return true;
  return line[19] == ' ' && line[20] == '0';
}

std::string_view entry_prefix(std::string_view line) {
  if (without_line_end(line).size() < kPrefixWidth) return line;
  return line.substr(0, line[kPrefixWidth - 1] == ' ' ? kPrefixWidth : kPrefixWidth - 1);
}

std::size_t continuation_text_start(std::string_view line) {
  // The first byte after column 1 that is not a blank; when that is the bar
  // in column 32, the text begins after it, in column 33. Past column 32 the
  // first such byte is where column 33's text begins once its blanks are gone.
  const std::size_t first = line.find_first_not_of(' ', 1);
  if (first == std::string_view::npos) return line.size();
  return first == kEntryTextStart - 1 && line[first] == '|' ? kEntryTextStart : first;
}

}  // namespace vork
