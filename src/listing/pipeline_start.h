#ifndef VORK_LISTING_PIPELINE_START_H_
#define VORK_LISTING_PIPELINE_START_H_

#include <cstddef>
#include <memory>

#include "listing/chunk_pipeline.h"
#include "listing/parallelism.h"

namespace vork {

/// The address space the parallel pass takes on `threads` threads with
/// chunks cut at `chunk_bytes`: the chunks' buffers and room for them to
/// grow as much again, the states of the body pass, and a stack for every
/// thread it starts.
std::size_t pipeline_bytes(unsigned threads, std::size_t chunk_bytes);

/// The pipeline of the parallel pass on as many of `parallelism.threads`
/// threads as memory allows, for chunks cut at up to
/// `parallelism.chunk_bytes`: fewer threads when what that many take cannot
/// be had (an address space limit, or allocations refused). Null when not
/// even two threads fit: the single pass is to run instead.
std::unique_ptr<ChunkPipeline> start_pipeline(const Parallelism& parallelism);

}  // namespace vork

#endif  // VORK_LISTING_PIPELINE_START_H_
