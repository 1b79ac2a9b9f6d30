#ifndef VORK_LISTING_WORD_WRAP_H_
#define VORK_LISTING_WORD_WRAP_H_

#include <cstddef>
#include <string_view>

#include "listing/pass_result.h"
#include "listing/process_state.h"
#include "listing/run_options.h"
#include "platform/output_buffer.h"

namespace vork {

/// The most columns of colour-free text a re-flowed line holds.
inline constexpr std::size_t kWrapWidth = 45;

/// Word-wrap output of one surviving text: it starts or extends the current
/// entry's wrap buffer. A buffer grown long is re-flowed at once, the line
/// it leaves open kept open for the words to come.
/// kNoBufferMemory when the buffer cannot take the text.
PassResult accumulate_description(std::string_view text, ProcessState& state, OutputBuffer& out, RunStats& stats);

/// Writes the pending wrap buffer re-flowed, then its line end; the next
/// entry's text starts afresh.
PassResult flush_description(ProcessState& state, OutputBuffer& out, RunStats& stats);

/// Writes `text` re-flowed into lines of at most 45 colour-free columns,
/// going on with the line the last call left open (right after an entry's
/// prefix at first) and leaving the last line open.
/// kNoCopyMemory when the working copy cannot be made.
PassResult wrap_description(std::string_view text, ProcessState& state, OutputBuffer& out, RunStats& stats);

}  // namespace vork

#endif  // VORK_LISTING_WORD_WRAP_H_
