#include "output/csv_writer.h"

#include <cstring>

#include "output/entry_fields.h"
#include "output/record_text.h"

namespace vork {

namespace {

/// Puts one field and the comma after it at `to`, in quotes only when it
/// needs them; returns the end.
char* put_field(std::string_view text, char* to) {
  const bool quoted = csv_needs_quotes(text);
  if (quoted) *to++ = '"';
  to = csv_text(text, to);
  if (quoted) *to++ = '"';
  *to++ = ',';
  return to;
}

}  // namespace

void CsvWriter::begin_output(OutputBuffer& out) { out.write("name,size,date,iso_date,description\r\n"); }

void CsvWriter::header_line(std::string_view, OutputBuffer&) {}

void CsvWriter::heading_line(std::string_view, OutputBuffer& out) { end_entry(out); }

void CsvWriter::begin_entry(std::string_view line, OutputBuffer& out) {
  end_entry(out);
  const EntryFields fields = entry_fields(line, layout_);
  // The row up to its description, put together here and written at once;
  // the buffer grows to the longest fields met and stays.
  head_.resize(32 + text_room(fields.name.size()) + text_room(fields.size.size()) + text_room(fields.date.size()) +
               fields.iso_date.size());
  char* const head = head_.data();
  char* p = put_field(fields.name, head);
  p = put_field(fields.size_number.empty() ? fields.size : fields.size_number, p);
  p = put_field(fields.date, p);
  if (fields.has_iso_date) {
    std::memcpy(p, fields.iso_date.data(), fields.iso_date.size());
    p += fields.iso_date.size();
  }
  // The description is always quoted, so that its lines can be written as
  // they come.
  *p++ = ',';
  *p++ = '"';
  out.write(std::string_view(head, static_cast<std::size_t>(p - head)));
  row_open_ = true;
  lines_ = 0;
}

void CsvWriter::description_line(std::string_view text, bool, OutputBuffer& out) {
  if (!row_open_) return;  // outside any entry: no row
  if (lines_ > 0) out.write("\n");
  write_csv_text(text, out);
  ++lines_;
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

bool CsvWriter::at_rest() const { return !row_open_ && !loose_; }

}  // namespace vork
