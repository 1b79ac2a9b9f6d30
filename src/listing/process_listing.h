#ifndef VORK_LISTING_PROCESS_LISTING_H_
#define VORK_LISTING_PROCESS_LISTING_H_

#include "listing/parallelism.h"
#include "listing/pass_result.h"
#include "listing/progress.h"
#include "listing/run_options.h"
#include "output/pass_counts.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/stop_token.h"

namespace vork {

struct DizList;

/// Everything one pass over the listing works with.
struct PassContext {
  LineReader& input;
  OutputFile& output;
  Progress& progress;
  const DizList& list;
  Parallelism parallelism;
  StopToken& stop;  ///< what `input` and `output` give up on, and what the pass's threads stop them with
};

/// The header pass, then the body pass over every line, until the input is
/// exhausted (kEnd) or the run cannot go on. With more than one thread the
/// body is cleaned in chunks on all of them, or on as many as memory allows,
/// and written in input order: the same bytes and counters as the single
/// pass, to which it falls back when not even two threads fit. Throws
/// std::bad_alloc when the single pass's own buffers cannot be taken.
PassResult process_listing(PassContext& io, const RunOptions& options, PassCounts& counts);

}  // namespace vork

#endif  // VORK_LISTING_PROCESS_LISTING_H_
