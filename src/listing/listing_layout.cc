#include "listing/listing_layout.h"

#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// True when 1-based `column` exists in `line` and holds `ch`.
bool column_is(std::string_view line, std::size_t column, char ch) {
  return line.size() >= column && line[column - 1] == ch;
}

}  // namespace

bool has_date_dashes(std::string_view line) { return column_is(line, 26, '-') || column_is(line, 29, '-'); }

bool is_nuked_entry(std::string_view line) {
  if (line.size() < 21) return true;
  if (!is_digit(static_cast<unsigned char>(line[20]))) return true;
  return line[19] == ' ' && line[20] == '0';
}

std::string_view entry_prefix(std::string_view line) {
  if (without_line_end(line).size() < kPrefixWidth) return line;
  return line.substr(0, kPrefixWidth);
}

}  // namespace vork
