#include "listing/body_pass.h"

#include "filters/strings.h"
#include "layout/listing_layout.h"
#include "listing/description.h"
#include "platform/line_reader.h"

namespace vork {

BodyPass::BodyPass(const RunOptions& options, const DizList& list)
    : options_(&options),
      list_(&list),
      pcboard_(options.layout == kPcboardLayout),
      filters_text_(filters_text(options)),
      wordwrap_(options.wordwrap),
      nuked_(options.nuked),
      writer_(options.format, options.layout) {
  description_.reserve(LineReader::kMaxLine);
  key_.reserve(LineReader::kMaxLine);
}

// Inlined into take_line_in, which calls it at every entry line.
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

PassResult BodyPass::complete_entry(OutputBuffer& out, PassCounts& counts) { return close_entry(out, counts); }

void BodyPass::copy_heading_line(std::string_view line, OutputBuffer& out, PassCounts& counts) {
  writer_.heading_line(line, out, counts);
}

// Inlined into take_line_in, which calls it for nearly every line: left out
// of line, its call cost about as much as the writes it makes.
[[gnu::always_inline]] inline void BodyPass::write_description_line(std::string_view text, OutputBuffer& out,
                                                                    PassCounts& counts) {
  writer_.description_line(trimmed_view(text), awaiting_description_, out, counts);
  awaiting_description_ = false;
}

template <bool kPcboard>
PassResult BodyPass::take_line_in(std::string_view line, bool continues, OutputBuffer& out, PassCounts& counts) {
  std::size_t text_from = 0;  // a later piece of a long line is text from its first byte
  const ListingLayout& layout = kPcboard ? kPcboardLayout : options_->layout;
  if (continues) {
    // Goes with the line it continues.
  } else if (kPcboard && layout::opens_pcboard_continuation(line)) {
    // Most lines of a listing in the PCBoard columns: a continuation line
    // of their own form, told and cut by its first 32 bytes.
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
                                              : prepare_unfiltered(cut, *options_, *list_, key_);
  if (text.empty()) return PassResult::kGoOn;
  if (!wordwrap_) {
    write_description_line(text, out, counts);
    return PassResult::kGoOn;
  }
  const PassResult r = wrap_.add(text, awaiting_description_, writer_, out, counts);
  awaiting_description_ = false;
  return r;
}

template PassResult BodyPass::take_line_in<true>(std::string_view, bool, OutputBuffer&, PassCounts&);
template PassResult BodyPass::take_line_in<false>(std::string_view, bool, OutputBuffer&, PassCounts&);

PassResult BodyPass::finish_input(OutputBuffer& out, PassCounts& counts) {
  if (wordwrap_) {
    if (const PassResult r = wrap_.flush(writer_, out, counts); r != PassResult::kGoOn) return r;
  }
  writer_.end_entry(out);
  return PassResult::kGoOn;
}

}  // namespace vork
