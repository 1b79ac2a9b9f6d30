/*
 * Writes a listing as JSON Lines, one object for each header line, heading and entry. An entry's
 * object stays open over several calls: begin_entry leaves its description array open, each round
 * of begin_line, line_text and end_line adds one string, and end_entry closes it. `open_` tells
 * which object is unfinished and `lines_` counts the strings in the array. The last entry needs a
 * final end_entry, or its object stays incomplete.
 */
#include "listing/json_lines_writer.h"

#include "filters/strings.h"
#include "listing/entry_fields.h"
#include "listing/listing_layout.h"
#include "listing/record_text.h"

namespace vork {

void JsonLinesWriter::begin_output(OutputBuffer&) {}

// `kind` is written without escaping, so it must be plain text, as the literals passed here are.
void JsonLinesWriter::text_object(std::string_view kind, std::string_view line, OutputBuffer& out) {
  out.write("{\"kind\":\"");
  out.write(kind);
  out.write("\",\"text\":\"");
  write_json_text(without_line_end(line), out);
  out.write("\"}\n");
}

void JsonLinesWriter::header_line(std::string_view line, OutputBuffer& out) { text_object("header", line, out); }

void JsonLinesWriter::heading_line(std::string_view line, OutputBuffer& out) {
  end_entry(out);
  text_object("heading", line, out);
}

void JsonLinesWriter::begin_entry(std::string_view line, OutputBuffer& out) {
  end_entry(out);
  const EntryFields fields = entry_fields(line);
  out.write("{\"kind\":\"entry\",\"name\":\"");
  write_json_text(fields.name, out);
  // JSON allows no leading zeros in a number, so size_number goes out bare: 007 becomes 7. Any
  // other size becomes a string, as in "NUKED". Both branches begin with the quote that closes the
  // name.
  if (!fields.size_number.empty()) {
    out.write("\",\"size\":");
    out.write(fields.size_number);
  } else {
    out.write("\",\"size\":\"");
    write_json_text(fields.size, out);
    out.write("\"");
  }
  out.write(",\"date\":\"");
  write_json_text(fields.date, out);
  if (fields.has_iso_date) {
    out.write("\",\"iso_date\":\"");
    out.write(fields.iso_text());
    out.write("\",\"description\":[");
  } else {
    out.write("\",\"iso_date\":null,\"description\":[");
  }
  open_ = Open::kEntry;
  lines_ = 0;
}

void JsonLinesWriter::begin_line(bool on_entry_line, OutputBuffer& out) {
  if (open_ == Open::kEntry) {
    // The comma goes before every string but the first, so the array never ends in one.
    out.write(lines_ == 0 ? "\"" : ",\"");
    return;
  }
  // Text before any entry: the listing writes it as a line of its own, and
  // so it becomes a heading object holding that line.
  out.write("{\"kind\":\"heading\",\"text\":\"");
  if (!on_entry_line) out.write(kContinuationPrefix);
  open_ = Open::kLoose;
}

// The quotes come from begin_line and end_line, so a line's text may arrive in several calls.
void JsonLinesWriter::line_text(std::string_view text, OutputBuffer& out) { write_json_text(text, out); }

void JsonLinesWriter::end_line(OutputBuffer& out) {
  if (open_ == Open::kLoose) {
    out.write("\"}\n");
    // Back to kNothing, so that the next line before an entry opens an object of its own.
    open_ = Open::kNothing;
    return;
  }
  out.write("\"");
  ++lines_;
}

void JsonLinesWriter::end_entry(OutputBuffer& out) {
  // Does nothing when no entry is open, so begin_entry and heading_line can call it first without
  // asking. An entry without lines ends as an empty array.
  if (open_ != Open::kEntry) return;
  out.write("]}\n");
  open_ = Open::kNothing;
}

}  // namespace vork
