#ifndef VORK_FUZZ_RECORD_CHECK_H_
#define VORK_FUZZ_RECORD_CHECK_H_

#include <cstdint>
#include <string_view>

namespace vork::fuzz {

/// What a check of records found: the failure, or the entries counted.
struct RecordCheck {
  const char* failure = nullptr;  ///< the property broken, or null
  std::int64_t entries = 0;       ///< entry objects, or rows after the header row
};

/// Reads `out` as JSON Lines the way a JSON reader would: every line one
/// object ending in a line feed, of kind header or heading with a text, or
/// of kind entry with a name, a size (a number or a string), a date, an
/// iso_date (a string or null) and a description (an array of strings);
/// every string valid UTF-8 with no raw control byte, its escapes JSON's.
RecordCheck check_json_lines(std::string_view out);

/// Reads `out` as CSV (RFC 4180): the header row
/// name,size,date,iso_date,description, then rows of five fields, each row
/// ended by CR LF, quoted fields with their quotes doubled, the description
/// always quoted; all of it valid UTF-8.
RecordCheck check_csv(std::string_view out);

}  // namespace vork::fuzz

#endif  // VORK_FUZZ_RECORD_CHECK_H_
