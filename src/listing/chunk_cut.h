#ifndef VORK_LISTING_CHUNK_CUT_H_
#define VORK_LISTING_CHUNK_CUT_H_

#include <cstddef>
#include <string_view>

#include "layout/listing_layout.h"

namespace vork {

// Where the parallel pass may cut the body into chunks: only before an entry
// line, and only where the reader's own rule starts a line, so that each
// chunk holds whole entries and its lines are the lines the reader hands out.

/// The length of the lines of `bytes` that are whole: up to the last line
/// feed, or a piece of the longest length; what follows waits for more bytes.
std::size_t whole_lines_length(std::string_view bytes);

/// Where the last entry line after the first byte of `bytes` begins, or 0
/// when none does; `bytes` begin at a line start. Only a line that follows a
/// line feed can be one: a piece of a line longer than the reader hands out
/// whole goes with the line it continues. The last line may be unfinished;
/// its columns up to the end of the date in `layout`, once there, tell what
/// it is.
std::size_t last_entry_start(std::string_view bytes, const ListingLayout& layout);

}  // namespace vork

#endif  // VORK_LISTING_CHUNK_CUT_H_
