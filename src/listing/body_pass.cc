/*
 * Gives callers the out-of-line way into the state machine that is inline in the header: lines go
 * in one at a time, then complete_entry or finish_input closes the last entry.
 */
#include "listing/body_pass.h"

#include "dizlist/diz_list.h"
#include "platform/line_reader.h"

namespace vork {

// Keeps pointers to both arguments, so they must outlive the pass.
BodyPass::BodyPass(const RunOptions& options, const DizList& list)
    : options_(&options),
      list_(&list),
      pcboard_(options.layout == kPcboardLayout),
      filters_text_(filters_text(options)),
      listed_(!list.matcher.empty()),
      wordwrap_(options.wordwrap),
      nuked_(options.nuked),
      writer_(options.format, options.layout) {
  description_.reserve(LineReader::kMaxLine);
  key_.reserve(LineReader::kMaxLine);
}

PassResult BodyPass::complete_entry(OutputBuffer& out, PassCounts& counts) { return close_entry(out, counts); }

void BodyPass::copy_heading_line(std::string_view line, OutputBuffer& out, PassCounts& counts) {
  writer_.heading_line(line, out, counts);
}

PassResult BodyPass::take_line(std::string_view line, bool continues, OutputBuffer& out, PassCounts& counts) {
  return pcboard_ ? take_line_in<true>(line, continues, out, counts)
                  : take_line_in<false>(line, continues, out, counts);
}

PassResult BodyPass::finish_input(OutputBuffer& out, PassCounts& counts) {
  if (wordwrap_) {
    if (const PassResult r = wrap_.flush(writer_, out, counts); r != PassResult::kGoOn) return r;
  }
  // Unlike close_entry, this writes no placeholder and leaves the state flags alone, so the pass
  // does not start afresh for another chunk.
  writer_.end_entry(out);
  return PassResult::kGoOn;
}

}  // namespace vork
