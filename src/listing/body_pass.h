#ifndef VORK_LISTING_BODY_PASS_H_
#define VORK_LISTING_BODY_PASS_H_

#include <string>
#include <string_view>

#include "filters/strings.h"
#include "layout/listing_layout.h"
#include "listing/description.h"
#include "listing/pass_result.h"
#include "listing/run_options.h"
#include "listing/word_wrap.h"
#include "output/listing_writer.h"
#include "output/pass_counts.h"
#include "platform/output_buffer.h"

namespace vork {

struct DizList;

/// The body pass over a run of body lines: the entry state machine and the
/// description pipeline, fed one line at a time, writing to whatever buffer
/// it is given and counting into whatever counters it is given. The single
/// pass feeds it the whole body; each worker of the parallel pass feeds its
/// own one a chunk at a time. Its state is its own: only these calls change
/// it.
class BodyPass {
 public:
  /// A pass with fresh state. Takes its line buffers at once: throws
  /// std::bad_alloc.
  BodyPass(const RunOptions& options, const DizList& list);

  /// One body line. An entry line completes the entry before it and begins
  /// its own; a heading line completes the entry before it and, like every
  /// line after it up to the next entry line, is copied as it stands; the
  /// description of an entry or continuation line is cut, cleaned and
  /// written or kept for word wrap. With `continues` the line is a later
  /// piece of a longer line and goes with the line it continues: copied, or
  /// all of it description text.
  PassResult take_line(std::string_view line, bool continues, OutputBuffer& out, PassCounts& counts);

  /// take_line in the layout's columns: with `kPcboard` the PCBoard ones, as
  /// constants the tests of every line fold into. For a caller that takes
  /// line after line and asks in_pcboard_columns() once; inline (below), so
  /// that such a loop holds the whole of a line's work.
  template <bool kPcboard>
  PassResult take_line_in(std::string_view line, bool continues, OutputBuffer& out, PassCounts& counts);

  /// True when the listing is in the PCBoard columns.
  bool in_pcboard_columns() const { return pcboard_; }

  /// Completes the current entry as the next entry line would (the
  /// placeholder, or the pending word-wrap text) and starts afresh, as
  /// before the first body line.
  PassResult complete_entry(OutputBuffer& out, PassCounts& counts);

  /// The end of the input: pending word-wrap text is written. An entry still
  /// awaiting its description keeps only its prefix.
  PassResult finish_input(OutputBuffer& out, PassCounts& counts);

 private:
  /// complete_entry, inline where take_line_in calls it.
  PassResult close_entry(OutputBuffer& out, PassCounts& counts);

  /// Writes a line of a heading block as it stands, its line end included.
  void copy_heading_line(std::string_view line, OutputBuffer& out, PassCounts& counts);

  /// Plain output of one surviving text: on the entry's own line when it is
  /// the entry's first, else on a continuation line; trimmed; ended by the
  /// line end.
  void write_description_line(std::string_view text, OutputBuffer& out, PassCounts& counts);

  const RunOptions* options_;
  const DizList* list_;
  bool pcboard_;  ///< the listing is in the PCBoard columns
  // The switches every line asks about, read once from the options.
  bool filters_text_;  ///< a switch may change a description's text
  bool listed_;        ///< a STRIPDIZ list is loaded: descriptions are looked up
  bool wordwrap_;      ///< descriptions are re-flowed
  bool nuked_;         ///< nuked entries are dropped
  /// Lays out everything the pass keeps; holds the state of the record open.
  ListingWriter writer_;
  /// An entry has begun and no description text of it has been written or
  /// stored yet: the next surviving text goes on the entry's own line.
  bool awaiting_description_ = false;
  /// The current entry is nuked and dropped with all its lines.
  bool skipping_ = false;
  /// Lines are copied as they stand: the body has not reached its first
  /// entry line yet, or a heading line came after the last one.
  bool in_heading_ = true;
  /// With word wrap: the current entry's texts not written yet.
  WordWrap wrap_;
  /// The description of the current line as it is cut and cleaned.
  std::string description_;
  /// The STRIPDIZ lookup's key, built from the description.
  std::string key_;
};

// What every line takes is inline, in the loop that takes the lines.

[[gnu::always_inline]] inline PassResult BodyPass::close_entry(OutputBuffer& out, PassCounts& counts) {
  if (awaiting_description_ && !skipping_) {
    writer_.no_description(out, counts);
  }
  awaiting_description_ = false;
  skipping_ = false;
  in_heading_ = true;
  if (wordwrap_) {
    if (const PassResult r = wrap_.flush(writer_, out, counts); r != PassResult::kGoOn) return r;
  }
  writer_.end_entry(out);
  return PassResult::kGoOn;
}

// Inlined into take_line_in, which calls it for nearly every line: left out
// of line, its call cost about as much as the writes it makes.
[[gnu::always_inline]] inline void BodyPass::write_description_line(std::string_view text, OutputBuffer& out,
                                                                    PassCounts& counts) {
  writer_.description_line(trimmed_view(text), awaiting_description_, out, counts);
  awaiting_description_ = false;
}

template <bool kPcboard>
[[gnu::always_inline]] inline PassResult BodyPass::take_line_in(std::string_view line, bool continues,
                                                                OutputBuffer& out, PassCounts& counts) {
  std::size_t text_from = 0;  // a later piece of a long line is text from its first byte
  const ListingLayout& layout = kPcboard ? kPcboardLayout : options_->layout;
  if (continues) {
    // Goes with the line it continues.
  } else if (kPcboard ? layout::opens_pcboard_continuation(line) : layout::opens_own_continuation(line, layout)) {
    // Most lines of a listing: a continuation line of the layout's own
    // form, told and cut by its opening (in the PCBoard columns its first
    // 32 bytes).
    text_from = layout.entry_text_start();
  } else {
    switch (classify_body_line(line, layout)) {
      case BodyLineKind::kEntry:
        // The entry before is complete; this one is dropped, or begins with
        // its prefix and waits for its text.
        if (const PassResult r = close_entry(out, counts); r != PassResult::kGoOn) return r;
        in_heading_ = false;
        skipping_ = nuked_ && is_nuked_entry(line, layout);
        if (!skipping_) {
          writer_.begin_entry(line, out);
          counts.entry_kept();
        } else {
          counts.entry_dropped();
        }
        awaiting_description_ = true;
        text_from = entry_text_start(line, layout);
        break;
      case BodyLineKind::kContinuation:
        text_from = continuation_text_start(line, layout);
        break;
      case BodyLineKind::kHeading:
        // The entry before is complete, and from here lines are copied as
        // at the body's start, up to the next entry line.
        if (const PassResult r = close_entry(out, counts); r != PassResult::kGoOn) return r;
        break;
    }
  }
  if (in_heading_) {
    copy_heading_line(line, out, counts);
    return PassResult::kGoOn;
  }
  // A dropped entry writes nothing, and every step of the pipeline only
  // changes the text, so it need not start.
  if (skipping_) return PassResult::kGoOn;
  // prepare_description, its choice of way made once for the run.
  const std::string_view cut = cut_description(line, text_from);
  const std::string_view text = filters_text_ ? prepare_filtered(cut, *options_, *list_, description_, key_)
                                : listed_     ? prepare_unfiltered(cut, *options_, *list_, key_)
                                              : prepare_unfiltered_without_list(cut, *options_);
  if (text.empty()) return PassResult::kGoOn;
  if (!wordwrap_) {
    write_description_line(text, out, counts);
    return PassResult::kGoOn;
  }
  const PassResult r = wrap_.add(text, awaiting_description_, writer_, out, counts);
  awaiting_description_ = false;
  return r;
}

}  // namespace vork

#endif  // VORK_LISTING_BODY_PASS_H_
