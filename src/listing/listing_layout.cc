#include "listing/listing_layout.h"

#include "filters/char_class.h"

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

std::size_t line_end_length(std::string_view line) {
  if (line.empty() || line.back() != '\n') return 0;
  return line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
}

std::string_view entry_prefix(std::string_view line) {
  std::size_t content = line.size() - line_end_length(line);
  if (content < kPrefixWidth) return line;
  return line.substr(0, kPrefixWidth);
}

}  // namespace vork
