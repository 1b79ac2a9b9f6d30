#ifndef VORK_OUTPUT_JSON_LINES_WRITER_H_
#define VORK_OUTPUT_JSON_LINES_WRITER_H_

#include <cstddef>
#include <string>

#include "layout/listing_layout.h"
#include "output/printer.h"

namespace vork {

/// The listing as JSON Lines, one object a line in listing order:
///   {"kind":"header","text":...} for each header line,
///   {"kind":"heading","text":...} for each heading line,
///   {"kind":"entry","name":...,"size":...,"date":...,"iso_date":...,"description":[...]}
/// for each kept entry. An entry's object is written as its lines come, so
/// that no entry is held in memory whole, and ended by end_entry.
class JsonLinesWriter final : public Printer {
 public:
  /// A writer for entry lines in `layout`.
  explicit JsonLinesWriter(const ListingLayout& layout) : layout_(layout) {}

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
  /// What is open in the output.
  enum class Open {
    kNothing,  ///< between two objects
    kEntry,    ///< an entry's object, up to its description array
    kLoose,    ///< a description line outside any entry, as a heading object
  };

  /// Writes a whole object of `kind` whose text is `line` less its line end.
  void text_object(std::string_view kind, std::string_view line, OutputBuffer& out);

  Open open_ = Open::kNothing;
  ListingLayout layout_;
  std::string head_;       ///< an entry's fields, put together to be written at once
  std::size_t lines_ = 0;  ///< the strings in the open entry's description
};

}  // namespace vork

#endif  // VORK_OUTPUT_JSON_LINES_WRITER_H_
