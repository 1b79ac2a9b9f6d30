#ifndef VORK_LISTING_PARALLEL_PASS_H_
#define VORK_LISTING_PARALLEL_PASS_H_

#include <string_view>

#include "listing/chunk_job.h"
#include "listing/pass_result.h"
#include "listing/process_listing.h"

namespace vork {

/// The body pass on the threads of `job`, which is bound to `io`, from
/// `first_line` (the line that ended the header) to the end of the input.
/// This thread reads the input and cuts it into chunks before entry lines,
/// so that no entry crosses a chunk; the workers clean the chunks, each
/// with a state of its own; the writer writes them in input order and adds
/// up their counters. The output, the counters and the result are those of
/// the single pass: when several chunks fail, the earliest in the input
/// decides. Chunks are cut before entry lines of `layout`. Returns kEnd
/// when everything is written.
PassResult parallel_body_pass(ChunkJob& job, PassContext& io, const ListingLayout& layout, std::string_view first_line);

}  // namespace vork

#endif  // VORK_LISTING_PARALLEL_PASS_H_
