#ifndef VORK_LISTING_RECORD_TEXT_H_
#define VORK_LISTING_RECORD_TEXT_H_

#include <string_view>

#include "platform/output_buffer.h"

namespace vork {

/// Writes code page 437 `text` as the inside of a JSON string: every byte as
/// its one character in UTF-8, with the quote, the backslash and the control
/// bytes 0x00 to 0x1F escaped.
void write_json_text(std::string_view text, OutputBuffer& out);

/// Writes code page 437 `text` as the inside of a quoted CSV field: every
/// byte as its one character in UTF-8, each quote doubled.
void write_csv_text(std::string_view text, OutputBuffer& out);

/// True when `text` must stand in quotes as a CSV field: it holds a comma, a
/// quote, a CR or an LF.
bool csv_needs_quotes(std::string_view text);

}  // namespace vork

#endif  // VORK_LISTING_RECORD_TEXT_H_
