#include "listing/entry_fields.h"

#include <algorithm>
#include <chrono>

#include "filters/char_class.h"
#include "filters/strings.h"

namespace vork {

namespace {

/// The 1-based columns `first` to `last` of `line`, as far as it reaches.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

/// The value of a two-column number whose first column may be a blank, as
/// in " 5"; -1 when the two are not such a number.
int two_digits(char tens, char ones) {
  const auto t = static_cast<unsigned char>(tens);
  const auto o = static_cast<unsigned char>(ones);
  if (!is_digit(o) || !(tens == ' ' || is_digit(t))) return -1;
  return (tens == ' ' ? 0 : (t - '0') * 10) + (o - '0');
}

/// Fills `fields.iso_date` from a date MM-DD-YY that is a day of the
/// calendar.
void set_iso_date(std::string_view date, EntryFields& fields) {
  if (date.size() != 8 || date[2] != '-' || date[5] != '-') return;
  const int month = two_digits(date[0], date[1]);
  const int day = two_digits(date[3], date[4]);
  const int yy = is_digit(static_cast<unsigned char>(date[6])) ? two_digits(date[6], date[7]) : -1;
  if (month < 0 || day < 0 || yy < 0) return;
  const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))};
  if (!ymd.ok()) return;
  // The digits as they stand, a blank tens column read as 0.
  const auto tens = [](char c) { return c == ' ' ? '0' : c; };
  fields.iso_date = {yy >= 80 ? '1' : '2', yy >= 80 ? '9' : '0', date[6], date[7], '-', tens(date[0]), date[1],
                     '-',                  tens(date[3]),         date[4]};
  fields.has_iso_date = true;
}

}  // namespace

EntryFields entry_fields(std::string_view line) {
  const std::string_view text = without_line_end(line);
  EntryFields fields;
  fields.name = trimmed_view(columns(text, 1, 12));
  fields.size = trimmed_view(columns(text, 13, 21));
  fields.date = columns(text, 24, 31);
  const auto digit = [](char c) { return is_digit(static_cast<unsigned char>(c)); };
  if (!fields.size.empty() && std::all_of(fields.size.begin(), fields.size.end(), digit)) {
    // Leading zeros dropped, the last digit kept: "00" is the number 0.
    std::size_t first = 0;
    while (first + 1 < fields.size.size() && fields.size[first] == '0') ++first;
    fields.size_number = fields.size.substr(first);
  }
  set_iso_date(fields.date, fields);
  return fields;
}

}  // namespace vork
