#ifndef VORK_LISTING_RECORD_WRITER_H_
#define VORK_LISTING_RECORD_WRITER_H_

#include <memory>
#include <string_view>

#include "listing/listing_layout.h"
#include "listing/run_options.h"
#include "platform/output_buffer.h"

namespace vork {

/// A writer of the listing's records instead of the listing: it is handed
/// what the passes keep, in listing order, as the cleaned listing would be
/// written (see ListingWriter), and lays it out as records. It holds the
/// state of the record it is writing; every call writes to the buffer it is
/// handed, which may change between two calls.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;

  /// The start of the output, before anything else is written.
  virtual void begin_output(OutputBuffer& out) = 0;
  /// A line of the header, as read, its own line end included.
  virtual void header_line(std::string_view line, OutputBuffer& out) = 0;
  /// A heading line of the body, or a line of its block, as read.
  virtual void heading_line(std::string_view line, OutputBuffer& out) = 0;
  /// A kept entry begins: its entry line as read.
  virtual void begin_entry(std::string_view line, OutputBuffer& out) = 0;
  /// A description line begins: on the entry's own line, or on a
  /// continuation line of its own.
  virtual void begin_line(bool on_entry_line, OutputBuffer& out) = 0;
  /// More text of the description line begun last.
  virtual void line_text(std::string_view text, OutputBuffer& out) = 0;
  /// Ends the description line begun last.
  virtual void end_line(OutputBuffer& out) = 0;
  /// One whole description line: begun, its text, ended.
  virtual void description_line(std::string_view text, bool on_entry_line, OutputBuffer& out);
  /// The entry begun last, if one is still open, is complete.
  virtual void end_entry(OutputBuffer& out) = 0;
};

/// A fresh record writer for `format`, reading entry lines in `layout`;
/// null for the listing itself.
std::unique_ptr<RecordWriter> make_record_writer(OutputFormat format, const ListingLayout& layout);

}  // namespace vork

#endif  // VORK_LISTING_RECORD_WRITER_H_
