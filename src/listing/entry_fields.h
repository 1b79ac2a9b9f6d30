#ifndef VORK_LISTING_ENTRY_FIELDS_H_
#define VORK_LISTING_ENTRY_FIELDS_H_

#include <array>
#include <string_view>

namespace vork {

/// The columns of an entry line that its record holds, as views into the
/// line (its line end never among them).
struct EntryFields {
  std::string_view name;  ///< columns 1 to 12, blanks trimmed
  std::string_view size;  ///< columns 13 to 21, blanks trimmed
  std::string_view date;  ///< columns 24 to 31 as they stand
  /// The size as a number, without leading zeros, when it is all digits;
  /// empty when it is not a number ("NUKED", nothing at all).
  std::string_view size_number;
  /// The date as YYYY-MM-DD when it is a calendar date MM-DD-YY (years 80
  /// to 99 are 19xx, 00 to 79 20xx); `has_iso_date` says whether it is.
  std::array<char, 10> iso_date{};
  bool has_iso_date = false;

  /// The ISO date as text; empty when there is none.
  std::string_view iso_text() const { return has_iso_date ? std::string_view(iso_date.data(), 10) : std::string_view(); }
};

/// The fields of the entry line `line`.
EntryFields entry_fields(std::string_view line);

}  // namespace vork

#endif  // VORK_LISTING_ENTRY_FIELDS_H_
