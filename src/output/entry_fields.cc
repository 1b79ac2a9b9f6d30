#include "output/entry_fields.h"

#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// True when `c` is a digit 0 to 9.
bool digit(char c) { return is_digit(static_cast<unsigned char>(c)); }

/// Fills `fields.iso_date` from a year of two digits, a month and a day
/// that make a day of the calendar.
void set_iso_date(int yy, int month, int day, EntryFields& fields) {
  if (!layout::calendar_day(yy, month, day)) return;
  const int year = layout::full_year(yy);
  const auto put2 = [](int n, char* to) {
    to[0] = static_cast<char>('0' + n / 10);
    to[1] = static_cast<char>('0' + n % 10);
  };
  char* p = fields.iso_date.data();
  put2(year / 100, p);
  put2(year % 100, p + 2);
  p[4] = '-';
  put2(month, p + 5);
  p[7] = '-';
  put2(day, p + 8);
  fields.has_iso_date = true;
}

/// Fills `fields.iso_date` from `date`, written in `layout`'s shape.
void read_date(std::string_view date, const ListingLayout& layout, EntryFields& fields) {
  if (date.size() != date_width(layout.shape)) return;
  if (date.size() == 9) {
    const char separator = layout.shape == DateShape::kDdMonYy ? '-' : ' ';
    if (date[2] != separator || date[6] != separator) return;
    const int year = digit(date[7]) ? layout::two_columns(date[7], date[8]) : -1;
    return set_iso_date(year, layout::month_number(date.data() + 3), layout::two_columns(date[0], date[1]), fields);
  }
  const char separator = layout.shape == DateShape::kMmDdYy ? '-' : '/';
  if (date[2] != separator || date[5] != separator) return;
  const int a = layout::two_columns(date[0], date[1]);
  const int b = layout::two_columns(date[3], date[4]);
  const int c = digit(date[6]) ? layout::two_columns(date[6], date[7]) : -1;
  if (layout.year_first) return set_iso_date(digit(date[0]) ? a : -1, b, c, fields);
  set_iso_date(c, a, b, fields);
}

}  // namespace

EntryFields entry_fields(std::string_view line, const ListingLayout& layout) {
  const std::string_view text = without_line_end(line);
  EntryFields fields;
  fields.name = text.substr(0, text.find(' '));
  // The size: the digits and commas ending in its column, when a blank or
  // the line's end follows; else, as written, the bytes other than blanks
  // around that column ("NUKED", "12K"), short of the name and the date.
  fields.has_size = layout.sized();
  fields.has_date = layout.dated();
  // Without a date the size may stand anywhere up to the column before the text.
  const std::size_t size_bound = layout.dated() ? layout.date_column : layout.text_column - 1;
  const std::size_t last = layout.size_column - 1;
  if (fields.has_size && last < text.size() && text[last] != ' ') {
    std::size_t begin = last + 1;
    while (begin > fields.name.size() && (digit(text[begin - 1]) || text[begin - 1] == ',')) --begin;
    const bool number =
        begin <= last && digit(text[begin]) && digit(text[last]) && (last + 1 == text.size() || text[last + 1] == ' ');
    std::size_t end = last + 1;
    if (number) {
      for (std::size_t i = begin; i < end; ++i) {
        if (digit(text[i]) && !(fields.size_number.empty() && text[i] == '0')) fields.size_number.push_back(text[i]);
      }
      // Leading zeros dropped, the last digit kept: "00" is the number 0.
      if (fields.size_number.empty()) fields.size_number.push_back('0');
    } else {
      begin = last;
      while (begin > fields.name.size() && text[begin - 1] != ' ') --begin;
      while (end < text.size() && end + 1 < size_bound && text[end] != ' ') ++end;
    }
    if (begin < end) fields.size = text.substr(begin, end - begin);
  }
  if (!fields.has_date) return fields;
  if (text.size() >= layout.date_column) fields.date = text.substr(layout.date_column - 1, date_width(layout.shape));
  read_date(fields.date, layout, fields);
  return fields;
}

}  // namespace vork
