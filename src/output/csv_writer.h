#ifndef VORK_OUTPUT_CSV_WRITER_H_
#define VORK_OUTPUT_CSV_WRITER_H_

#include <cstddef>
#include <string>

#include "layout/listing_layout.h"
#include "output/printer.h"

namespace vork {

/// The listing's entries as CSV (RFC 4180, UTF-8, rows ended by CR LF): the
/// header row name,size,date,iso_date,description, then one row per kept
/// entry, its description lines joined by line feeds in one quoted field.
/// Header and heading lines have no row. A row is written as the entry's
/// lines come and ended by end_entry.
class CsvWriter final : public Printer {
 public:
  /// A writer for entry lines in `layout`.
  explicit CsvWriter(const ListingLayout& layout) : layout_(layout) {}

  void begin_output(OutputBuffer& out) override;
  void end_output(OutputBuffer&) override {}
  void header_line(std::string_view line, OutputBuffer& out) override;
  void heading_line(std::string_view line, OutputBuffer& out) override;
  void begin_entry(std::string_view line, OutputBuffer& out) override;
  void description_line(std::string_view text, bool on_entry_line, OutputBuffer& out) override;
  void begin_line(bool on_entry_line, OutputBuffer& out) override;
  void line_text(std::string_view text, OutputBuffer& out) override;
  void end_line(OutputBuffer& out) override;
  /// Records have no line for it: the entry's description stays empty.
  void no_description(OutputBuffer&) override {}
  void end_entry(OutputBuffer& out) override;
  bool at_rest() const override;

 private:
  bool row_open_ = false;  ///< an entry's row is written up to its description
  bool loose_ = false;     ///< the line begun is outside any entry: it has no row
  ListingLayout layout_;
  std::string head_;       ///< an entry's fields, put together to be written at once
  std::size_t lines_ = 0;  ///< the lines in the open row's description
};

}  // namespace vork

#endif  // VORK_OUTPUT_CSV_WRITER_H_
