#ifndef VORK_LISTING_BODY_PASS_H_
#define VORK_LISTING_BODY_PASS_H_

#include <string_view>

#include "listing/pass_result.h"
#include "listing/process_state.h"
#include "listing/run_options.h"
#include "platform/edges.h"
#include "platform/output_buffer.h"

namespace vork {

struct DizList;

/// The body pass over a run of body lines: the entry state machine and the
/// description pipeline, fed one line at a time, writing to whatever buffer
/// it is given and counting into whatever counters it is given. The single
/// pass feeds it the whole body; each worker of the parallel pass feeds its
/// own one a chunk at a time.
class BodyPass {
 public:
  /// A pass with fresh state; its word-wrap buffers are granted by
  /// `memory`. Takes its line buffers at once: throws std::bad_alloc.
  BodyPass(const RunOptions& options, const DizList& list, Edges& memory);

  /// One body line. An entry line completes the entry before it and begins
  /// its own; a heading line completes the entry before it and, like every
  /// line after it up to the next entry line, is copied as it stands; the
  /// description of an entry or continuation line is cut, cleaned and
  /// written or kept for word wrap. With `continues` the line is a later
  /// piece of a longer line and goes with the line it continues: copied, or
  /// all of it description text.
  PassResult take_line(std::string_view line, bool continues, OutputBuffer& out, RunStats& stats);

  /// Completes the current entry as the next entry line would (the
  /// placeholder, or the pending word-wrap text) and starts afresh, as
  /// before the first body line.
  PassResult complete_entry(OutputBuffer& out, RunStats& stats);

  /// The end of the input: pending word-wrap text is written. An entry still
  /// awaiting its description keeps only its prefix.
  PassResult finish_input(OutputBuffer& out, RunStats& stats);

 private:
  /// Writes a line of a heading block as it stands, its line end included.
  void copy_heading_line(std::string_view line, OutputBuffer& out, RunStats& stats);

  const RunOptions& options_;
  const DizList& list_;
  ProcessState state_;
};

}  // namespace vork

#endif  // VORK_LISTING_BODY_PASS_H_
