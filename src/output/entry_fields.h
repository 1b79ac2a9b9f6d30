#ifndef VORK_OUTPUT_ENTRY_FIELDS_H_
#define VORK_OUTPUT_ENTRY_FIELDS_H_

#include <array>
#include <string>
#include <string_view>

#include "layout/listing_layout.h"

namespace vork {

/// The columns of an entry line that its record holds, as views into the
/// line (its line end never among them).
struct EntryFields {
  std::string_view name;  ///< from column 1 up to the first blank
  /// The size as written: the bytes other than blanks around the column the
  /// size ends in.
  std::string_view size;
  std::string_view date;  ///< the date's columns as they stand
  /// The size as a number, commas dropped and without leading zeros, when
  /// it is digits and commas only; empty when it is not a number ("NUKED",
  /// "12K", nothing at all).
  std::string size_number;
  /// The date as YYYY-MM-DD when it is a day of the calendar (years 80 to 99
  /// are 19xx, 00 to 79 20xx); `has_iso_date` says whether it is.
  std::array<char, 10> iso_date{};
  bool has_iso_date = false;
  /// The layout has a size column: without one the record's size is null.
  bool has_size = true;
  /// The layout has a date column: without one the record's date is null.
  bool has_date = true;

  /// The ISO date as text; empty when there is none.
  std::string_view iso_text() const {
    return has_iso_date ? std::string_view(iso_date.data(), 10) : std::string_view();
  }
};

/// The fields of the entry line `line`, read in `layout`.
EntryFields entry_fields(std::string_view line, const ListingLayout& layout);

}  // namespace vork

#endif  // VORK_OUTPUT_ENTRY_FIELDS_H_
