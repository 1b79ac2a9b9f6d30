#ifndef VORK_OUTPUT_PRINTER_H_
#define VORK_OUTPUT_PRINTER_H_

#include <string_view>

#include "platform/output_buffer.h"

namespace vork {

/// What lays out the lines the passes keep in one output format: the cleaned
/// listing, JSON Lines or CSV. It is handed them in listing order, as the
/// cleaned listing would be written: the start of the output, the header
/// lines, then the body's heading lines and kept entries, each entry's
/// description lines between its begin_entry and its end_entry, and the end
/// of the output. Every call writes to the buffer it is handed, which may
/// change between two calls.
///
/// A printer keeps no state across entries: whatever it holds while an
/// entry (or a line outside any entry) is open, end_entry lets go, and
/// at_rest() says so. The parallel pass rests on this: it cuts the body
/// into chunks at entry lines and has each chunk written by a printer of its
/// own, one that may have written other chunks before and starts this one
/// at rest, and the chunks' bytes put together must be what one printer
/// writes for the whole body. The start and the end of the output are
/// written once for the run, by the printer that writes the header.
///
/// The sink (ListingWriter) holds its printer by its final type, so that
/// these calls are direct: none is virtual on the lines of a run.
class Printer {
 public:
  virtual ~Printer() = default;

  /// The start of the output, before anything else is written; once a run.
  virtual void begin_output(OutputBuffer& out) = 0;
  /// The end of the output, after everything else is written; once a run.
  virtual void end_output(OutputBuffer& out) = 0;
  /// A line of the header, as read, its own line end included.
  virtual void header_line(std::string_view line, OutputBuffer& out) = 0;
  /// A heading line of the body, or a line of its block, as read, its own
  /// line end included. It completes the entry open, if any.
  virtual void heading_line(std::string_view line, OutputBuffer& out) = 0;
  /// A kept entry begins: its entry line as read. It completes the entry
  /// open before, if any.
  virtual void begin_entry(std::string_view line, OutputBuffer& out) = 0;
  /// One whole description line: `text`, trimmed, on the entry's own line
  /// when `on_entry_line`, else on a continuation line. Outside any entry
  /// it is text before the listing's first entry.
  virtual void description_line(std::string_view text, bool on_entry_line, OutputBuffer& out) = 0;
  /// A description line written in pieces, as word wrap writes it: begun,
  /// given its text in one or more pieces by line_text, ended by end_line.
  virtual void begin_line(bool on_entry_line, OutputBuffer& out) = 0;
  /// More text of the description line begun last.
  virtual void line_text(std::string_view text, OutputBuffer& out) = 0;
  /// Ends the description line begun last.
  virtual void end_line(OutputBuffer& out) = 0;
  /// The entry begun last is completed without a description line, as the
  /// next entry line completes it.
  virtual void no_description(OutputBuffer& out) = 0;
  /// The entry begun last, if one is still open, is complete: at the next
  /// entry line, at a heading line, at the end of a chunk or of the input.
  virtual void end_entry(OutputBuffer& out) = 0;
  /// True when nothing is open: no entry, no line. So between entries, and
  /// after end_entry always.
  virtual bool at_rest() const = 0;
};

}  // namespace vork

#endif  // VORK_OUTPUT_PRINTER_H_
