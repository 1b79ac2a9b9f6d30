#ifndef VORK_OUTPUT_LISTING_PRINTER_H_
#define VORK_OUTPUT_LISTING_PRINTER_H_

#include <string>
#include <string_view>

#include "layout/listing_layout.h"
#include "output/printer.h"
#include "platform/output_buffer.h"

namespace vork {

/// The cleaned listing, in the listing's own layout: header and heading
/// lines as read, an entry's prefix, its description lines after it and on
/// continuation lines. It is what every line of most runs takes, so it is
/// written here, inline; with `kPcboard` the listing is in the PCBoard
/// columns, and a prefix and a continuation opening are copies of a length
/// known here. It holds nothing but the layout: an entry's line stays open
/// in the output, not in the printer.
template <bool kPcboard>
class ListingPrinter final : public Printer {
 public:
  /// A printer for a listing in `layout`: the PCBoard columns when
  /// `kPcboard`.
  explicit ListingPrinter(const ListingLayout& layout) : layout_(layout), continuation_(layout.continuation_prefix()) {}

  void begin_output(OutputBuffer&) override {}
  void end_output(OutputBuffer&) override {}
  void header_line(std::string_view line, OutputBuffer& out) override { out.write(line); }
  void heading_line(std::string_view line, OutputBuffer& out) override { out.write(line); }

  void begin_entry(std::string_view line, OutputBuffer& out) override {
    out.write(entry_prefix(line, kPcboard ? kPcboardLayout : layout_));
  }

  [[gnu::always_inline]] void description_line(std::string_view text, bool on_entry_line, OutputBuffer& out) override {
    if (on_entry_line) {
      out.write_line({}, text, kLineEnd);
    } else {
      out.write_line(continuation_prefix(), text, kLineEnd);
    }
  }

  void begin_line(bool on_entry_line, OutputBuffer& out) override {
    if (!on_entry_line) out.write(continuation_prefix());
  }

  void line_text(std::string_view text, OutputBuffer& out) override { out.write(text); }
  void end_line(OutputBuffer& out) override { out.write(kLineEnd); }

  void no_description(OutputBuffer& out) override {
    out.write(kNoDescription);
    out.write(kLineEnd);
  }

  /// The listing has nothing more to write for an entry: its last one may
  /// stay with its prefix alone.
  void end_entry(OutputBuffer&) override {}
  bool at_rest() const override { return true; }

 private:
  /// What opens a continuation line: the PCBoard one, of a length known
  /// here, or the layout's own.
  std::string_view continuation_prefix() const {
    if constexpr (kPcboard) {
      return kPcboardContinuation;
    } else {
      return continuation_;
    }
  }

  ListingLayout layout_;
  std::string continuation_;  ///< what opens a continuation line written
};

/// The cleaned listing in the PCBoard columns, and in columns learned.
using PcboardListingPrinter = ListingPrinter<true>;
using LearnedListingPrinter = ListingPrinter<false>;

}  // namespace vork

#endif  // VORK_OUTPUT_LISTING_PRINTER_H_
