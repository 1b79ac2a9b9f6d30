#ifndef VORK_LISTING_CHUNK_JOB_H_
#define VORK_LISTING_CHUNK_JOB_H_

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "listing/body_pass.h"
#include "listing/pass_result.h"
#include "listing/process_listing.h"
#include "listing/run_options.h"
#include "output/pass_counts.h"
#include "platform/break_key.h"
#include "platform/byte_buffer.h"
#include "platform/line_reader.h"
#include "platform/output_buffer.h"
#include "pool/ordered_pool.h"

namespace vork {

/// A piece of the body: whole lines as the reader hands them out, from an
/// entry line (or from the line that ended the header) up to the entry line
/// that begins the next chunk.
struct Chunk {
  ByteBuffer input;                       ///< the lines
  MemoryOutput output;                    ///< what cleaning them wrote
  PassCounts counts;                      ///< what cleaning them counted
  bool first = false;                     ///< begins with the line that ended the header, counted there
  bool continues = false;                 ///< begins with a later piece of a line the bytes before it began
  bool last = false;                      ///< ends at the end of the input
  PassResult result = PassResult::kGoOn;  ///< kGoOn, or why cleaning it stopped
  std::size_t slot = 0;                   ///< its item in the pool
};

/// What tells every thread that cleans chunks to stop between two lines:
/// the break key, or the pool stopping.
class CancelToken {
 public:
  /// Cancelled by the break key or by `pool` stopping.
  explicit CancelToken(const OrderedPool& pool) : pool_(pool) {}

  /// True once cleaning should stop.
  bool cancelled() const { return break_requested() || pool_.cancelled(); }

 private:
  const OrderedPool& pool_;
};

/// Cleans the lines of `bytes` with `pass`, counting them as the single
/// pass counts its reads: the line that ended the header was counted there.
/// With `continues` the first line is a later piece of a line begun before
/// `bytes`; after it, each line is one when the line before was an open
/// piece. kGoOn when every line is cleaned; kBreak once `cancel` says so.
PassResult clean_lines(std::string_view bytes, bool first, bool continues, BodyPass& pass, OutputBuffer& out,
                       PassCounts& counts, const CancelToken& cancel);

/// Cleans one chunk with `pass`, a state of its own: its result, output and
/// counters are left in it.
void clean_chunk(Chunk& chunk, BodyPass& pass, const CancelToken& cancel);

/// The chunks of one parallel pass and what the pool of threads does with
/// them: the reading thread fills them, any thread cleans them with a state
/// of the body pass of its own, the writing thread writes them to the
/// pass's output in input order and adds up their counts.
///
/// Threads: the reading thread makes and ends the job and calls its public
/// members; the pool calls process() on any thread and the consumer's
/// members on the writing thread (or on the reading thread when there is
/// no writing thread). A chunk belongs to the one thread that holds it, as
/// the pool hands it on; `result_` is the writing thread's until the pool
/// says the writer stopped.
class ChunkJob final : public PoolWork {
 public:
  /// The chunks in flight on `threads` threads.
  static std::size_t chunk_count(unsigned threads) { return 2 * std::size_t{threads} + 2; }
  /// The room each chunk takes at once for its lines, with chunks cut at
  /// `chunk_bytes`.
  static std::size_t chunk_input_bytes(std::size_t chunk_bytes) { return chunk_bytes * 2 + LineReader::kMaxLine; }
  /// The room each chunk takes at once for what cleaning its lines writes.
  static std::size_t chunk_output_bytes(std::size_t chunk_bytes) { return chunk_bytes + chunk_bytes / 4; }
  /// The states of the body pass: one for each thread that cleans, and one
  /// more for the runs the reading thread cleans in order.
  static unsigned pass_count(unsigned threads) { return OrderedPool::helper_count(threads) + 1; }

  /// The chunks for a pass on `threads` threads cut at `chunk_bytes`, their
  /// buffers taken. Throws std::bad_alloc.
  static std::vector<std::unique_ptr<Chunk>> make_chunks(unsigned threads, std::size_t chunk_bytes);

  /// Reading thread. The pass over `io`'s listing with `options` on
  /// `threads` threads with `chunks` (made for them), every reference kept
  /// while it lives: the states of the body pass made, the pool started,
  /// the chunks' counts added to `counts` as they are written. Throws
  /// std::bad_alloc.
  ChunkJob(std::vector<std::unique_ptr<Chunk>> chunks, unsigned threads, PassContext& io, const RunOptions& options,
           PassCounts& counts);

  /// Reading thread. Ends the pass however it went: what is still being
  /// cleaned is cancelled and every thread is waited for.
  ~ChunkJob();

  ChunkJob(const ChunkJob&) = delete;
  ChunkJob& operator=(const ChunkJob&) = delete;

  /// Reading thread. The pass it cleans runs of lines with itself, in order,
  /// its state carried from one run to the next.
  BodyPass& own_pass() { return *states_.back(); }

  /// Any thread. What every cleaning of a chunk checks between two lines.
  const CancelToken& cancel_token() const { return cancel_; }

  /// Reading thread. A free chunk, emptied, into `chunk`; waits for the
  /// writer to give one back, cleaning chunks meanwhile. Anything but kGoOn:
  /// the writer stopped the pass on a failure.
  PassResult take_free(Chunk*& chunk);

  /// Reading thread. Hands a filled chunk on: to the workers, or straight
  /// to the writer when `cleaned` says this thread cleaned it already.
  void submit(Chunk* chunk, bool cleaned) { pool_.submit(chunk->slot, cleaned); }

  /// Reading thread. Waits until every chunk handed on is written, or the
  /// writer stopped: kEnd once the last chunk is written, else why not.
  PassResult finish();

  /// Reading thread. The writer's result once it has stopped on a failure;
  /// kGoOn while it goes on.
  PassResult writer_failure() { return pool_.consumer_finished() ? result_ : PassResult::kGoOn; }

  /// Reading thread. Asks the writer to stop, without a break, waking it if
  /// it is blocked on the output: the reading stopped the pass.
  void stop_writer();

 private:
  /// Any thread: cleans chunk `item` with the state of `helper`.
  void process(std::size_t item, unsigned helper) override;
  /// The writing thread: writes chunk `item`, adds up its counts; false
  /// after the last chunk or on the first failure, kept in `result_`.
  bool consume(std::size_t item) override;
  /// The writing thread: watched from now on, as it may block on the output.
  void consumer_thread_begins() override;
  /// The writing thread: watched no more; on a failure, stops the reading.
  void consumer_thread_ends() override;

  std::vector<std::unique_ptr<Chunk>> chunks_;  ///< every chunk, by its slot
  PassContext& io_;
  const RunOptions& options_;
  PassCounts& counts_;  ///< the writing thread's while the pass runs
  /// The states of the body pass, by helper, and last the reading thread's own.
  std::vector<std::unique_ptr<BodyPass>> states_;
  PassResult result_ = PassResult::kGoOn;  ///< why the writer stopped: kEnd, or the earliest failure
  CancelToken cancel_;
  OrderedPool pool_;  ///< last: its threads start once everything above is made
};

}  // namespace vork

#endif  // VORK_LISTING_CHUNK_JOB_H_
