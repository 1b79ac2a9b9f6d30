#ifndef VORK_OUTPUT_RECORD_TEXT_H_
#define VORK_OUTPUT_RECORD_TEXT_H_

#include <cstddef>
#include <string_view>

#include "platform/output_buffer.h"

namespace vork {

/// Writes code page 437 `text` as the inside of a JSON string: every byte as
/// its one character in UTF-8, with the quote, the backslash and the control
/// bytes 0x00 to 0x1F escaped.
void write_json_text(std::string_view text, OutputBuffer& out);

/// The room json_text and csv_text need at their `to` for a text of
/// `bytes` bytes: six bytes a byte at most (an escape such as \u001b), and
/// eight more, as each byte is put with one copy of eight.
constexpr std::size_t text_room(std::size_t bytes) { return bytes * 6 + 8; }

/// Puts `text` as the inside of a JSON string, as write_json_text writes
/// it, at `to`, which has text_room(text.size()) bytes of room; returns the
/// end of what it put. For the short fields of a record.
char* json_text(std::string_view text, char* to);

/// Writes code page 437 `text` as the inside of a quoted CSV field: every
/// byte as its one character in UTF-8, each quote doubled.
void write_csv_text(std::string_view text, OutputBuffer& out);

/// Puts `text` as the inside of a quoted CSV field, as write_csv_text
/// writes it, at `to`, with room as for json_text; returns the end.
char* csv_text(std::string_view text, char* to);

/// True when `text` must stand in quotes as a CSV field: it holds a comma, a
/// quote, a CR or an LF.
bool csv_needs_quotes(std::string_view text);

}  // namespace vork

#endif  // VORK_OUTPUT_RECORD_TEXT_H_
