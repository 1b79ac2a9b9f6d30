#include "listing/pipeline_start.h"

#include <new>
#include <utility>
#include <vector>

#include "platform/address_space.h"
#include "platform/line_reader.h"

namespace vork {

namespace {

/// What one state of the body pass takes at once: its description and key
/// buffers, one longest line each.
constexpr std::size_t kPassBytes = 2 * LineReader::kMaxLine;

}  // namespace

std::size_t pipeline_bytes(unsigned threads, std::size_t chunk_bytes) {
  const std::size_t chunk = ChunkJob::chunk_input_bytes(chunk_bytes) + ChunkJob::chunk_output_bytes(chunk_bytes);
  // A chunk grows past its room when it holds no entry line to cut before,
  // or when cleaning it writes more than it read: room for every chunk to
  // double keeps that from failing a run the single pass could make.
  const std::size_t chunks = 2 * ChunkJob::chunk_count(threads) * chunk;
  const std::size_t passes = ChunkJob::pass_count(threads) * kPassBytes;
  // This thread reads; the writer and the workers are started.
  const std::size_t stacks = (std::size_t{threads} - 1) * thread_stack_bytes();
  return chunks + passes + stacks;
}

std::unique_ptr<ChunkJob> start_chunk_job(PassContext& io, const RunOptions& options, PassCounts& counts) {
  // What the threads allocate comes out of the room counted here.
  share_one_heap();
  const Parallelism& parallelism = io.parallelism;
  for (unsigned threads = parallelism.threads; threads >= 2; --threads) {
    if (!address_space_free(pipeline_bytes(threads, parallelism.chunk_bytes))) continue;
    std::vector<std::unique_ptr<Chunk>> chunks;
    try {
      chunks = ChunkJob::make_chunks(threads, parallelism.chunk_bytes);
    } catch (const std::bad_alloc&) {
      // Refused all the same (memory the system will not commit): fewer.
      continue;
    }
    return std::make_unique<ChunkJob>(std::move(chunks), threads, io, options, counts);
  }
  return nullptr;
}

}  // namespace vork
