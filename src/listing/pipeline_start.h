#ifndef VORK_LISTING_PIPELINE_START_H_
#define VORK_LISTING_PIPELINE_START_H_

#include <cstddef>
#include <memory>

#include "listing/chunk_job.h"
#include "listing/process_listing.h"
#include "listing/run_options.h"
#include "output/pass_counts.h"

namespace vork {

/// The address space the parallel pass takes on `threads` threads with
/// chunks cut at `chunk_bytes`: the chunks' buffers and room for them to
/// grow as much again, the states of the body pass, and a stack for every
/// thread it starts.
std::size_t pipeline_bytes(unsigned threads, std::size_t chunk_bytes);

/// The parallel pass over `io`'s listing with `options`, counted into
/// `counts`, on as many of `io.parallelism.threads` threads as memory
/// allows, for chunks cut at `io.parallelism.chunk_bytes`: fewer threads
/// when the chunks for that many cannot be had (an address space limit, or
/// allocations refused). Null when not even two threads fit: the single
/// pass is to run instead. Throws std::bad_alloc when the states of the
/// body pass cannot be had.
std::unique_ptr<ChunkJob> start_chunk_job(PassContext& io, const RunOptions& options, PassCounts& counts);

}  // namespace vork

#endif  // VORK_LISTING_PIPELINE_START_H_
