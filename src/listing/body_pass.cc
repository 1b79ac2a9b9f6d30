#include "listing/body_pass.h"

#include "listing/description.h"
#include "listing/listing_layout.h"
#include "listing/word_wrap.h"
#include "platform/line_reader.h"

namespace vork {

BodyPass::BodyPass(const RunOptions& options, const DizList& list, Edges& memory)
    : options_(options), list_(list), state_(memory, options.format) {
  state_.description.reserve(LineReader::kMaxLine);
  state_.key.reserve(LineReader::kMaxLine);
}

PassResult BodyPass::complete_entry(OutputBuffer& out, RunStats& stats) {
  if (state_.awaiting_description && !state_.skipping) {
    state_.writer.no_description(out);
    ++stats.lines_written;
  }
  state_.awaiting_description = false;
  state_.skipping = false;
  state_.in_heading = true;
  if (options_.wordwrap) {
    if (const PassResult r = flush_description(state_, out, stats); r != PassResult::kGoOn) return r;
  }
  state_.writer.end_entry(out);
  return PassResult::kGoOn;
}

void BodyPass::copy_heading_line(std::string_view line, OutputBuffer& out, RunStats& stats) {
  state_.writer.heading_line(line, out);
  ++stats.lines_written;
}

PassResult BodyPass::take_line(std::string_view line, bool continues, OutputBuffer& out, RunStats& stats) {
  std::size_t text_from = 0;  // a later piece of a long line is text from its first byte
  if (!continues) {
    switch (classify_body_line(line)) {
      case BodyLineKind::kEntry:
        // The entry before is complete; this one is dropped, or begins with
        // its prefix and waits for its text.
        if (const PassResult r = complete_entry(out, stats); r != PassResult::kGoOn) return r;
        state_.in_heading = false;
        state_.skipping = options_.nuked && is_nuked_entry(line);
        if (!state_.skipping) {
          state_.writer.begin_entry(line, out);
          ++stats.files_kept;
        }
        state_.awaiting_description = true;
        text_from = kEntryTextStart;
        break;
      case BodyLineKind::kContinuation:
        text_from = continuation_text_start(line);
        break;
      case BodyLineKind::kHeading:
        // The entry before is complete, and from here lines are copied as
        // at the body's start, up to the next entry line.
        if (const PassResult r = complete_entry(out, stats); r != PassResult::kGoOn) return r;
        break;
    }
  }
  if (state_.in_heading) {
    copy_heading_line(line, out, stats);
    return PassResult::kGoOn;
  }
  if (!prepare_description(cut_description(line, text_from), state_, options_, list_)) return PassResult::kGoOn;
  if (options_.wordwrap) return accumulate_description(state_.description, state_, out, stats);
  write_description_line(state_.description, state_, out, stats);
  return PassResult::kGoOn;
}

PassResult BodyPass::finish_input(OutputBuffer& out, RunStats& stats) {
  if (options_.wordwrap) {
    if (const PassResult r = flush_description(state_, out, stats); r != PassResult::kGoOn) return r;
  }
  state_.writer.end_entry(out);
  return PassResult::kGoOn;
}

}  // namespace vork
