#ifndef VORK_LISTING_CHUNK_CUT_H_
#define VORK_LISTING_CHUNK_CUT_H_

#include <cstddef>
#include <string_view>

namespace vork {

// Where the parallel pass may cut the body into chunks: only before an entry
// line, and only where the reader's own rule starts a line, so that each
// chunk holds whole entries and its lines are the lines the reader hands out.

/// The length of the lines of `bytes` that are whole: up to the last line
/// feed, or a piece of the longest length; what follows waits for more bytes.
std::size_t whole_lines_length(std::string_view bytes);

/// Where an entry line after the first byte of `bytes` begins, or 0 when
/// none does; `bytes` begin at a line start. The last entry line that follows
/// a line feed, looked for back from the end; only when there is none are the
/// bytes walked line by line, for the last piece of a line longer than the
/// reader hands out whole that starts with no blank.
std::size_t last_entry_start(std::string_view bytes);

}  // namespace vork

#endif  // VORK_LISTING_CHUNK_CUT_H_
