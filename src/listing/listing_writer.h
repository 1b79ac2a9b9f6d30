#ifndef VORK_LISTING_LISTING_WRITER_H_
#define VORK_LISTING_LISTING_WRITER_H_

#include <memory>
#include <string>
#include <string_view>

#include "listing/listing_layout.h"
#include "listing/record_writer.h"
#include "listing/run_options.h"
#include "platform/output_buffer.h"

namespace vork {

/// Where the passes over the listing put what they keep: the header pass its
/// header lines, the body pass its heading lines, the kept entries and the
/// description lines it writes for them, in listing order, an entry's lines
/// between its begin_entry and its end_entry. It writes them as the cleaned
/// listing, or hands them to a record writer for JSON Lines or CSV. The
/// listing's own layout is written here, inline, since it is what every line
/// of a run takes: a test and no call over writing the bytes directly. Every
/// call writes to the buffer it is handed, which may change between two.
class ListingWriter {
 public:
  /// A writer of `format` for a listing in `layout`, with no record open.
  ListingWriter(OutputFormat format, const ListingLayout& layout)
      : layout_(layout),
        continuation_(layout.continuation_prefix()),
        records_(make_record_writer(format, layout)),
        pcboard_listing_(!records_ && layout == kPcboardLayout) {}

  /// The columns the listing is written in.
  const ListingLayout& layout() const { return layout_; }

  /// The start of the output, before anything else is written.
  void begin_output(OutputBuffer& out) {
    if (records_) records_->begin_output(out);
  }

  /// A line of the header, as read, its own line end included.
  void header_line(std::string_view line, OutputBuffer& out) {
    if (records_) return records_->header_line(line, out);
    out.write(line);
  }

  /// A heading line of the body, or a line of its block, as read, its own
  /// line end included.
  void heading_line(std::string_view line, OutputBuffer& out) {
    if (records_) return records_->heading_line(line, out);
    out.write(line);
  }

  /// A kept entry begins: its entry line as read. The listing gets its prefix.
  void begin_entry(std::string_view line, OutputBuffer& out) {
    // Written apart, so that the PCBoard prefix is a copy of a length known here.
    if (pcboard_listing_) return out.write(entry_prefix(line, kPcboardLayout));
    if (records_) return records_->begin_entry(line, out);
    out.write(entry_prefix(line, layout_));
  }

  /// One whole description line: `text`, trimmed, on the entry's own line
  /// when `on_entry_line`, else on a continuation line.
  void description_line(std::string_view text, bool on_entry_line, OutputBuffer& out) {
    if (pcboard_listing_) {
      if (!on_entry_line) out.write(kPcboardContinuation);
      out.write(text);
      return out.write(kLineEnd);
    }
    if (records_) return records_->description_line(text, on_entry_line, out);
    if (!on_entry_line) write_continuation_prefix(out);
    out.write(text);
    out.write(kLineEnd);
  }

  /// A description line written in pieces, as word wrap writes it: begun,
  /// given its text in one or more pieces by line_text, ended by end_line.
  void begin_line(bool on_entry_line, OutputBuffer& out) {
    if (records_) return records_->begin_line(on_entry_line, out);
    if (!on_entry_line) write_continuation_prefix(out);
  }

  /// More text of the description line begun last.
  void line_text(std::string_view text, OutputBuffer& out) {
    if (records_) return records_->line_text(text, out);
    out.write(text);
  }

  /// Ends the description line begun last.
  void end_line(OutputBuffer& out) {
    if (records_) return records_->end_line(out);
    out.write(kLineEnd);
  }

  /// The entry begun last is completed without a description line, as the
  /// next entry line completes it: "No description used." in the listing;
  /// an empty description in a record.
  void no_description(OutputBuffer& out) {
    if (records_) return;
    out.write(kNoDescription);
    out.write(kLineEnd);
  }

  /// The entry begun last, if one is still open, is complete: at the next
  /// entry line, at a heading line, at the end of a chunk or of the input.
  /// The listing has nothing more to write for it (its last entry may stay
  /// with its prefix alone); a record is closed.
  void end_entry(OutputBuffer& out) {
    if (records_) records_->end_entry(out);
  }

 private:
  /// What opens a continuation line: the PCBoard one, of a length known
  /// here, or the layout's own.
  void write_continuation_prefix(OutputBuffer& out) {
    if (pcboard_listing_) return out.write(kPcboardContinuation);
    out.write(continuation_);
  }

  ListingLayout layout_;
  std::string continuation_;               ///< what opens a continuation line written
  std::unique_ptr<RecordWriter> records_;  ///< null for the listing itself
  /// The listing itself, in the PCBoard columns: the lines of most runs,
  /// written with one test.
  bool pcboard_listing_;
};

}  // namespace vork

#endif  // VORK_LISTING_LISTING_WRITER_H_
