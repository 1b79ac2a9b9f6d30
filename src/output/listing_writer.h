#ifndef VORK_OUTPUT_LISTING_WRITER_H_
#define VORK_OUTPUT_LISTING_WRITER_H_

#include <cstddef>
#include <string_view>
#include <variant>

#include "layout/listing_layout.h"
#include "output/output_format.h"
#include "output/output_formats.h"
#include "output/pass_counts.h"
#include "output/printer.h"
#include "platform/output_buffer.h"

namespace vork {

/// Where the passes over the listing put what they keep: the header pass its
/// header lines, the body pass its heading lines, the kept entries and the
/// description lines it writes for them, in listing order (see Printer). It
/// hands them to the printer of the run's format and counts the lines of
/// the cleaned listing they make, whatever the format, into the counts it
/// is handed. Like its printer it keeps no state across entries, so each
/// chunk of the parallel pass is written by a sink of its own.
///
/// The printer is held by its own type: a call to the cleaned listing's is
/// a test and inline code, and the record formats' calls are direct too.
class ListingWriter {
 public:
  /// A sink for `format` and a listing in `layout`, its printer at rest.
  ListingWriter(OutputFormat format, const ListingLayout& layout)
      : layout_(layout), printer_(output_format(format).make(layout)) {}

  /// The columns the listing is written in.
  const ListingLayout& layout() const { return layout_; }

  /// The start of the output, before anything else is written; once a run.
  void begin_output(OutputBuffer& out) {
    print([&](auto& p) { p.begin_output(out); });
  }

  /// The end of the output, after everything else is written; once a run.
  void end_output(OutputBuffer& out) {
    print([&](auto& p) { p.end_output(out); });
  }

  /// A line of the header, as read, its own line end included.
  void header_line(std::string_view line, OutputBuffer& out, PassCounts& counts) {
    print([&](auto& p) { p.header_line(line, out); });
    counts.line_written();
  }

  /// A heading line of the body, or a line of its block, as read, its own
  /// line end included.
  void heading_line(std::string_view line, OutputBuffer& out, PassCounts& counts) {
    print([&](auto& p) { p.heading_line(line, out); });
    counts.line_written();
  }

  /// A kept entry begins: its entry line as read. The listing gets its
  /// prefix, whose line the entry's first description line ends.
  void begin_entry(std::string_view line, OutputBuffer& out) {
    print([&](auto& p) { p.begin_entry(line, out); });
  }

  /// One whole description line: `text`, trimmed, on the entry's own line
  /// when `on_entry_line`, else on a continuation line.
  void description_line(std::string_view text, bool on_entry_line, OutputBuffer& out, PassCounts& counts) {
    print([&](auto& p) { p.description_line(text, on_entry_line, out); });
    counts.line_written();
  }

  /// A description line written in pieces, as word wrap writes it: begun,
  /// given its text in one or more pieces by line_text, ended by end_line.
  void begin_line(bool on_entry_line, OutputBuffer& out) {
    print([&](auto& p) { p.begin_line(on_entry_line, out); });
  }

  /// More text of the description line begun last.
  void line_text(std::string_view text, OutputBuffer& out) {
    print([&](auto& p) { p.line_text(text, out); });
  }

  /// Ends the description line begun last.
  void end_line(OutputBuffer& out, PassCounts& counts) {
    print([&](auto& p) { p.end_line(out); });
    counts.line_written();
  }

  /// The entry begun last is completed without a description line, as the
  /// next entry line completes it: "No description used." in the listing,
  /// an empty description in a record; a line of the listing either way.
  void no_description(OutputBuffer& out, PassCounts& counts) {
    print([&](auto& p) { p.no_description(out); });
    counts.line_written();
  }

  /// The entry begun last, if one is still open, is complete: at the next
  /// entry line, at a heading line, at the end of a chunk or of the input.
  /// The printer is at rest after it.
  void end_entry(OutputBuffer& out) {
    print([&](auto& p) { p.end_entry(out); });
  }

  /// True when the printer holds nothing open (see Printer::at_rest).
  bool at_rest() const {
    return std::visit([](const auto& p) { return p.at_rest(); }, printer_);
  }

 private:
  /// Calls `f` with the printer, by its own type: from alternative
  /// `kIndex` on, tried in order, so that the cleaned listing in the
  /// PCBoard columns, as most runs write it, costs one test.
  template <std::size_t kIndex = 0, typename F>
  void print(F&& f) {
    if constexpr (kIndex + 1 < std::variant_size_v<AnyPrinter>) {
      if (printer_.index() != kIndex) return print<kIndex + 1>(f);
    }
    f(*std::get_if<kIndex>(&printer_));
  }

  ListingLayout layout_;
  AnyPrinter printer_;
};

}  // namespace vork

#endif  // VORK_OUTPUT_LISTING_WRITER_H_
