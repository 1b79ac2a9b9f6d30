#ifndef VORK_OUTPUT_OUTPUT_FORMATS_H_
#define VORK_OUTPUT_OUTPUT_FORMATS_H_

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "layout/listing_layout.h"
#include "output/csv_writer.h"
#include "output/json_lines_writer.h"
#include "output/listing_printer.h"
#include "output/output_format.h"

namespace vork {

/// A printer of any output format, held by its own type; the cleaned
/// listing's first, as most runs write it.
using AnyPrinter = std::variant<PcboardListingPrinter, LearnedListingPrinter, JsonLinesWriter, CsvWriter>;

/// One output format: what --format= calls it and how its printer is made.
struct OutputFormatEntry {
  std::string_view name;                            ///< the name after --format=, in lower case
  OutputFormat format;                              ///< the run's choice of it
  AnyPrinter (*make)(const ListingLayout& layout);  ///< a fresh printer, at rest, for entries in `layout`
};

/// A fresh printer of type `P` for entries in `layout`.
template <typename P>
AnyPrinter make_printer(const ListingLayout& layout) {
  return AnyPrinter(std::in_place_type<P>, layout);
}

/// A fresh printer of the cleaned listing in `layout`.
AnyPrinter make_listing_printer(const ListingLayout& layout);

/// Every output format, the default first, in the order of OutputFormat:
/// what the command line accepts, names in its messages and in --help, and
/// what the completion offers.
inline constexpr std::array<OutputFormatEntry, 3> kOutputFormats = {{
    {"dir", OutputFormat::kDir, &make_listing_printer},
    {"jsonl", OutputFormat::kJsonl, &make_printer<JsonLinesWriter>},
    {"csv", OutputFormat::kCsv, &make_printer<CsvWriter>},
}};

/// The entry of `format`.
const OutputFormatEntry& output_format(OutputFormat format);

/// The formats as --help lists them: "dir|jsonl|csv".
std::string output_format_names();

}  // namespace vork

#endif  // VORK_OUTPUT_OUTPUT_FORMATS_H_
