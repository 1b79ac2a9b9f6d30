/*
 * Turns the calls of a listing pass into JSON objects, one a line. begin_entry writes an entry's
 * object as far as its open description array, description lines add strings to it, and end_entry
 * closes it. `open_` records which object is unfinished and `lines_` whether the next string needs
 * a comma. Description text outside an entry becomes an object of its own.
 */
#include "output/json_lines_writer.h"

#include <cstring>

#include "filters/strings.h"
#include "layout/listing_layout.h"
#include "output/entry_fields.h"
#include "output/record_text.h"

namespace vork {

namespace {

/// Puts `literal` at `to`; returns its end.
char* put(std::string_view literal, char* to) {
  // Checks no bounds: begin_entry must have sized `head_` for all it puts there.
  std::memcpy(to, literal.data(), literal.size());
  return to + literal.size();
}

}  // namespace

void JsonLinesWriter::begin_output(OutputBuffer&) {}

void JsonLinesWriter::text_object(std::string_view kind, std::string_view line, OutputBuffer& out) {
  out.write("{\"kind\":\"");
  out.write(kind);
  out.write("\",\"text\":\"");
  write_json_text(without_line_end(line), out);
  out.write("\"}\n");
}

// Unlike heading_line this closes no entry, so it must not be called while one is open.
void JsonLinesWriter::header_line(std::string_view line, OutputBuffer& out) { text_object("header", line, out); }

void JsonLinesWriter::heading_line(std::string_view line, OutputBuffer& out) {
  end_entry(out);
  text_object("heading", line, out);
}

void JsonLinesWriter::begin_entry(std::string_view line, OutputBuffer& out) {
  end_entry(out);
  const EntryFields fields = entry_fields(line, layout_);
  // The object up to its description, put together here and written at
  // once; the buffer grows to the longest fields met and stays.
  head_.resize(256 + text_room(fields.name.size()) + text_room(fields.size.size()) + text_room(fields.date.size()) +
               fields.size_number.size());
  // Taken after the resize, which may move the buffer.
  char* const head = head_.data();
  char* p = put("{\"kind\":\"entry\",\"name\":\"", head);
  p = json_text(fields.name, p);
  if (!fields.has_size) {
    p = put("\",\"size\":null", p);
  } else if (!fields.size_number.empty()) {
    // The number goes out without quotes, which JSON allows because commas and leading zeros are
    // gone: 12,345 becomes 12345.
    p = put("\",\"size\":", p);
    p = put(fields.size_number, p);
  } else {
    p = put("\",\"size\":\"", p);
    p = json_text(fields.size, p);
    p = put("\"", p);
  }
  // Each size branch has closed its own quotes, so what follows starts with a comma.
  if (!fields.has_date) {
    p = put(",\"date\":null,\"iso_date\":null,\"description\":[", p);
  } else {
    p = put(",\"date\":\"", p);
    p = json_text(fields.date, p);
    if (fields.has_iso_date) {
      p = put("\",\"iso_date\":\"", p);
      p = put(fields.iso_text(), p);
      p = put("\",\"description\":[", p);
    } else {
      p = put("\",\"iso_date\":null,\"description\":[", p);
    }
  }
  out.write(std::string_view(head, static_cast<std::size_t>(p - head)));
  open_ = Open::kEntry;
  lines_ = 0;
}

void JsonLinesWriter::description_line(std::string_view text, bool on_entry_line, OutputBuffer& out) {
  // The three calls write a complete heading object and leave nothing open.
  if (open_ != Open::kEntry) {
    begin_line(on_entry_line, out);
    line_text(text, out);
    return end_line(out);
  }
  out.write(lines_ == 0 ? "\"" : ",\"");
  write_json_text(text, out);
  out.write("\"");
  ++lines_;
}

void JsonLinesWriter::begin_line(bool on_entry_line, OutputBuffer& out) {
  if (open_ == Open::kEntry) {
    out.write(lines_ == 0 ? "\"" : ",\"");
    return;
  }
  // Text before any entry: the listing writes it as a line of its own, and
  // so it becomes a heading object holding that line.
  out.write("{\"kind\":\"heading\",\"text\":\"");
  if (!on_entry_line) out.write(layout_.continuation_prefix());
  open_ = Open::kLoose;
}

void JsonLinesWriter::line_text(std::string_view text, OutputBuffer& out) { write_json_text(text, out); }

void JsonLinesWriter::end_line(OutputBuffer& out) {
  if (open_ == Open::kLoose) {
    out.write("\"}\n");
    open_ = Open::kNothing;
    return;
  }
  // An empty line counts too: it leaves "" in the array, and the next string gets its comma.
  out.write("\"");
  ++lines_;
}

void JsonLinesWriter::end_entry(OutputBuffer& out) {
  // Does nothing without an open entry, so heading_line and begin_entry can call it
  // unconditionally.
  if (open_ != Open::kEntry) return;
  out.write("]}\n");
  open_ = Open::kNothing;
}

bool JsonLinesWriter::at_rest() const { return open_ == Open::kNothing; }

}  // namespace vork
