#ifndef VORK_LISTING_WORD_WRAP_H_
#define VORK_LISTING_WORD_WRAP_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "listing/pass_result.h"
#include "output/listing_writer.h"
#include "output/pass_counts.h"
#include "platform/output_buffer.h"

namespace vork {

/// The word-wrap buffer of the body pass: the surviving texts of the current
/// entry, joined by blanks, re-flowed into lines of at most the layout's
/// width of colour-free columns when the entry is complete (or earlier, when they
/// grow long), and where the line being filled stands. Every line it writes
/// goes through the writer it is handed.
class WordWrap {
 public:
  /// True while texts of the current entry wait to be written.
  bool pending() const { return pending_; }

  /// One surviving text of the current entry: `first` when it is the
  /// entry's first, which starts the buffer. A buffer grown long is
  /// re-flowed at once, the line it leaves open kept open for the words to
  /// come. kNoBufferMemory when the buffer cannot take the text.
  PassResult add(std::string_view text, bool first, ListingWriter& writer, OutputBuffer& out, PassCounts& counts);

  /// Writes the pending texts re-flowed, then their line end; the next
  /// entry's text starts afresh. Nothing when none is pending.
  PassResult flush(ListingWriter& writer, OutputBuffer& out, PassCounts& counts);

  /// Writes `text` re-flowed, going on with the line the last call left open
  /// (right after an entry's prefix at first) and leaving the last line
  /// open. kNoCopyMemory when the working copy cannot be made.
  PassResult wrap(std::string_view text, ListingWriter& writer, OutputBuffer& out, PassCounts& counts);

 private:
  std::string buffer_;         ///< the entry's texts not re-flowed yet
  bool pending_ = false;       ///< `buffer_` holds text not written yet
  std::size_t column_ = 0;     ///< colour-free columns the words on the open line take, each with its blank
  bool word_on_line_ = false;  ///< a word stands on the open line
  bool line_open_ = false;     ///< the writer was told that the entry's wrapped text begins
  std::string work_;           ///< the copy of the text being re-flowed that the writer is handed views of
  std::string measure_;        ///< the colour-free copy of a word being measured
};

}  // namespace vork

#endif  // VORK_LISTING_WORD_WRAP_H_
