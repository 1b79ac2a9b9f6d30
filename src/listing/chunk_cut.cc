/*
 * Finds where a buffer can be split, scanning forward over whole lines or backward for the last
 * entry line.
 */
#include "listing/chunk_cut.h"

#include <string.h>

#include "layout/listing_layout.h"
#include "platform/line_reader.h"

namespace vork {

std::size_t whole_lines_length(std::string_view bytes) {
  std::size_t length = 0;
  while (const std::size_t n = LineReader::whole_line_length(bytes.substr(length))) length += n;
  return length;
}

std::size_t last_entry_start(std::string_view bytes, const ListingLayout& layout) {
  for (std::size_t end = bytes.size(); end > 1;) {
    // Searching only end - 1 bytes leaves out a line feed that ends the buffer or precedes the
    // line just tried, so start moves back each round.
    const void* lf = memrchr(bytes.data(), '\n', end - 1);
    if (lf == nullptr) break;
    const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    const std::string_view rest = bytes.substr(start);
    if (classify_body_line(rest.substr(0, LineReader::first_line_length(rest)), layout) == BodyLineKind::kEntry)
      return start;
    end = start;
  }
  return 0;
}

}  // namespace vork
