/*
 * Names and looks up the output formats from kOutputFormats, whose row order is checked at compile
 * time, and picks the listing printer that fits a layout.
 */
#include "output/output_formats.h"

#include <cstddef>

namespace vork {

namespace {

/// The table is read by OutputFormat as an index.
constexpr bool in_format_order() {
  for (std::size_t i = 0; i < kOutputFormats.size(); ++i) {
    if (static_cast<std::size_t>(kOutputFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(in_format_order(), "kOutputFormats lists the formats in the order of OutputFormat");

}  // namespace

AnyPrinter make_listing_printer(const ListingLayout& layout) {
  if (layout == kPcboardLayout) return make_printer<PcboardListingPrinter>(layout);
  return make_printer<LearnedListingPrinter>(layout);
}

// No bounds check: `format` must be one of the enumerators, kCsv (2) being the last valid index.
// The reference is to the table's own row.
const OutputFormatEntry& output_format(OutputFormat format) { return kOutputFormats[static_cast<std::size_t>(format)]; }

std::string output_format_names() {
  std::string names;
  for (const OutputFormatEntry& f : kOutputFormats) {
    if (!names.empty()) names += '|';
    names += f.name;
  }
  return names;
}

}  // namespace vork
