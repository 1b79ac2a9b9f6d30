/*
 * Supplies the default whole-line write, built from the three virtual line steps a subclass
 * defines, and the choice of record writer by format.
 */
#include "listing/record_writer.h"

#include "listing/csv_writer.h"
#include "listing/json_lines_writer.h"

namespace vork {

void RecordWriter::description_line(std::string_view text, bool on_entry_line, OutputBuffer& out) {
  begin_line(on_entry_line, out);
  line_text(text, out);
  end_line(out);
}

std::unique_ptr<RecordWriter> make_record_writer(OutputFormat format, const ListingLayout& layout) {
  switch (format) {
    case OutputFormat::kJsonl:
      return std::make_unique<JsonLinesWriter>(layout);
    case OutputFormat::kCsv:
      return std::make_unique<CsvWriter>(layout);
    case OutputFormat::kDir:
      break;
  }
  // Reached for kDir and for any value without a case, so a caller must test the pointer before
  // using it.
  return nullptr;
}

}  // namespace vork
