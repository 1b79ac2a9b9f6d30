#ifndef VORK_LISTING_PARALLEL_PASS_H_
#define VORK_LISTING_PARALLEL_PASS_H_

#include <string_view>

#include "listing/chunk_pipeline.h"
#include "listing/pass_counts.h"
#include "listing/pass_result.h"
#include "listing/process_listing.h"
#include "listing/run_options.h"

namespace vork {

/// The body pass on the threads of `pipeline`, from `first_line` (the
/// line that ended the header) to the end of the input, with `options`,
/// counted into `counts`; the pipeline is bound to it for this call only. This thread reads the
/// input and cuts it into chunks before entry lines, so that no entry
/// crosses a chunk; the workers clean the chunks, each with a state of its
/// own; this thread writes them in input order and adds up their counters.
/// The output, the counters and the result are those of the single pass: when
/// several chunks fail, the earliest in the input decides. Returns kEnd when
/// everything is written.
PassResult parallel_body_pass(ChunkPipeline& pipeline, ListingIo& io, const RunOptions& options, PassCounts& counts,
                              std::string_view first_line);

}  // namespace vork

#endif  // VORK_LISTING_PARALLEL_PASS_H_
