#ifndef VORK_LAYOUT_LAYOUT_LEARNER_H_
#define VORK_LAYOUT_LAYOUT_LEARNER_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "layout/listing_layout.h"
#include "platform/line_reader.h"

namespace vork {

/// The most reads of the listing's start that the learner looks at.
inline constexpr std::size_t kSampleReads = 1000;

/// No line that begins past this many bytes of the listing is looked at.
inline constexpr std::size_t kSampleBytes = std::size_t{1} << 20;

/// The room the look ahead of learn_listing_layout takes in a reader.
inline constexpr std::size_t kLookAheadBytes = kSampleBytes + LineReader::kMaxLine;

/// The lines of `bytes`, the start of a listing, that the learner looks at:
/// the lines of the first kSampleReads reads, as a reader would hand them
/// out, none beginning past kSampleBytes, pieces of lines too long to read
/// whole left out. With `whole_input` the bytes are all of the listing, so
/// that a last line without a line feed is a line; else it waits for bytes
/// that were not read.
std::vector<std::string_view> sample_lines(std::string_view bytes, bool whole_input);

/// The listing's columns, learned from its first lines: the date shape and
/// column that most lines with a non-blank column 1 carry, and from those
/// lines the column where sizes end, the column where text begins and
/// whether continuation lines carry a bar. kPcboardLayout when the PCBoard
/// date column wins or ties, when no date stands on three lines in the same
/// columns, or when most lines carrying the winner end with their date.
ListingLayout learn_layout(const std::vector<std::string_view>& sample);

/// Reads the listing's first lines ahead from `input`, which hands them out
/// afterwards as ever, and learns its columns from them. Throws
/// std::bad_alloc.
ListingLayout learn_listing_layout(LineReader& input);

}  // namespace vork

#endif  // VORK_LAYOUT_LAYOUT_LEARNER_H_
