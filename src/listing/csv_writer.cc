#include "listing/csv_writer.h"

#include "listing/entry_fields.h"
#include "listing/record_text.h"

namespace vork {

namespace {

/// Writes one field and the comma after it, in quotes only when it needs them.
void write_field(std::string_view text, OutputBuffer& out) {
  if (csv_needs_quotes(text)) {
    out.write("\"");
    write_csv_text(text, out);
    out.write("\",");
  } else {
    write_csv_text(text, out);
    out.write(",");
  }
}

}  // namespace

void CsvWriter::begin_output(OutputBuffer& out) { out.write("name,size,date,iso_date,description\r\n"); }

void CsvWriter::header_line(std::string_view, OutputBuffer&) {}

void CsvWriter::heading_line(std::string_view, OutputBuffer& out) { end_entry(out); }

void CsvWriter::begin_entry(std::string_view line, OutputBuffer& out) {
  end_entry(out);
  const EntryFields fields = entry_fields(line);
  write_field(fields.name, out);
  write_field(fields.size_number.empty() ? fields.size : fields.size_number, out);
  write_field(fields.date, out);
  out.write(fields.iso_text());
  // The description is always quoted, so that its lines can be written as
  // they come.
  out.write(",\"");
  row_open_ = true;
  lines_ = 0;
}

void CsvWriter::begin_line(bool, OutputBuffer& out) {
  loose_ = !row_open_;
  if (!loose_ && lines_ > 0) out.write("\n");
}

void CsvWriter::line_text(std::string_view text, OutputBuffer& out) {
  if (!loose_) write_csv_text(text, out);
}

void CsvWriter::end_line(OutputBuffer&) {
  if (!loose_) ++lines_;
  loose_ = false;
}

void CsvWriter::end_entry(OutputBuffer& out) {
  if (!row_open_) return;
  out.write("\"\r\n");
  row_open_ = false;
}

}  // namespace vork
