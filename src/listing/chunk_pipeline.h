#ifndef VORK_LISTING_CHUNK_PIPELINE_H_
#define VORK_LISTING_CHUNK_PIPELINE_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "listing/body_pass.h"
#include "listing/pass_counts.h"
#include "listing/parallelism.h"
#include "listing/pass_result.h"
#include "listing/process_listing.h"
#include "listing/run_options.h"
#include "platform/break_key.h"
#include "platform/byte_buffer.h"
#include "platform/line_reader.h"
#include "platform/output_buffer.h"

namespace vork {

/// A piece of the body: whole lines as the reader hands them out, from an
/// entry line (or from the line that ended the header) up to the entry line
/// that begins the next chunk.
struct Chunk {
  ByteBuffer input;       ///< the lines
  MemoryOutput output;    ///< what cleaning them wrote
  PassCounts counts;      ///< what cleaning them counted
  bool first = false;     ///< begins with the line that ended the header, counted there
  bool continues = false; ///< begins with a later piece of a line the bytes before it began
  bool last = false;      ///< ends at the end of the input
  bool done = false;      ///< cleaned: `output`, `counts` and `result` are ready
  PassResult result = PassResult::kGoOn;  ///< kGoOn, or why cleaning it stopped
};

/// What tells every thread that cleans chunks to stop between two lines:
/// the break key, or the pass or the pipeline ending. Read by every thread,
/// set by the thread that ends them.
class CancelToken {
 public:
  /// True once cleaning should stop.
  bool cancelled() const { return break_requested() || ended_.load(std::memory_order_relaxed); }

  /// Stops cleaning everywhere: the pass or the pipeline is ending.
  void cancel() { ended_.store(true, std::memory_order_relaxed); }

  /// Lets cleaning go on again, for the next pass: called while no thread
  /// cleans.
  void renew() { ended_.store(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> ended_{false};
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

/// The workers, the writer and the chunks in flight: a fixed number of
/// chunks, filled by the reading thread, cleaned by the workers (and by the
/// reading and writing threads while they wait), written in input order by
/// the writing thread and handed back to be filled again. `threads` counts
/// them all. The threads and the chunks' buffers are made once and serve
/// one pass after another: each pass binds the pipeline to its listing, its
/// switches and its counters, and starts the states of the body pass
/// afresh.
///
/// Threads: the reading thread builds and ends the pipeline and calls the
/// public members; the writing thread runs write_all_chunks() once for each
/// pass; each worker runs work(). `mutex_` guards the three lists of chunks,
/// each chunk's `done`, the pass bound (`io_`, `options_`, `counts_`,
/// `states_`, while a thread could read them), the writer's end
/// (`writer_finished_`, `writer_result_`), `cleaning_`, `writer_wanted_`,
/// `pass_ending_` and `ending_`; a chunk's other fields belong to the one
/// thread that holds it: the reading thread while it fills it, the thread
/// that took it from `queue_` while it cleans it, the writing thread once it
/// is done.
class ChunkPipeline {
 public:
  /// The chunks in flight on `threads` threads.
  static std::size_t chunk_count(unsigned threads) { return 2 * std::size_t{threads} + 2; }
  /// The room each chunk takes at once for its lines, with chunks cut at
  /// `chunk_bytes`.
  static std::size_t chunk_input_bytes(std::size_t chunk_bytes) { return chunk_bytes * 2 + LineReader::kMaxLine; }
  /// The room each chunk takes at once for what cleaning its lines writes.
  static std::size_t chunk_output_bytes(std::size_t chunk_bytes) { return chunk_bytes + chunk_bytes / 4; }
  /// The workers beside the reading and the writing thread.
  static unsigned worker_count(unsigned threads) { return threads > 2 ? threads - 2 : 0; }
  /// The states of the body pass: one for each thread, and one more for
  /// the runs the reading thread cleans in order.
  static unsigned pass_count(unsigned threads) { return worker_count(threads) + 3; }

  /// Reading thread. Takes the buffers of the chunks for passes cut at up to
  /// `chunk_bytes`, and starts the writer and `threads` - 2 workers (none for
  /// fewer threads), as many as can be started. Throws std::bad_alloc.
  ChunkPipeline(unsigned threads, std::size_t chunk_bytes);

  /// Reading thread. Ends a pass still bound, then waits for every thread
  /// it started.
  ~ChunkPipeline();

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  /// Reading thread. The threads it was asked for and the chunk size its
  /// buffers were taken for: a pass spread as asked here may use it.
  const Parallelism& made_for() const { return made_for_; }

  /// Reading thread. Binds the pipeline to one pass over `io`'s listing with
  /// `options`, every reference kept until end_pass(): the states of the
  /// body pass made or started afresh, the writer set going, the chunks' counts added to `counts`
  /// as they are written. Throws std::bad_alloc, bound to nothing then.
  void begin_pass(ListingIo& io, const RunOptions& options, PassCounts& counts);

  /// Reading thread. Ends the pass begun last, however it went: cancels what
  /// is still being cleaned, waits until no thread cleans or writes, and
  /// takes every chunk back, so that the next pass finds the pipeline as a
  /// new one. A stop the writer asked for on a failure stays asked for.
  void end_pass();

  /// Reading thread, within a pass. The pass it cleans runs of lines with
  /// itself, in order, its state carried from one run to the next.
  BodyPass& own_pass() { return states_->reading; }

  /// Any thread. What every cleaning of a chunk checks between two lines.
  const CancelToken& cancel_token() const { return cancel_; }

  /// Reading thread. A free chunk, emptied, into `chunk`; waits for the
  /// writer to give one back, cleaning chunks meanwhile. Anything but kGoOn:
  /// the writer stopped the pass on a failure, or the pass ended.
  PassResult take_free(Chunk*& chunk);

  /// Reading thread. Hands a filled chunk on: to the workers, or straight
  /// to the writer when `cleaned` says this thread cleaned it already.
  void submit(Chunk* chunk, bool cleaned);

  /// Reading thread. Waits until every chunk handed on is written, or the
  /// writer stopped: kEnd once the last chunk is written, else why not.
  PassResult finish();

  /// Reading thread. The writer's result once it has stopped on a failure;
  /// kGoOn while it goes on.
  PassResult writer_failure();

  /// Reading thread. Asks the writer to stop, without a break, waking it if
  /// it is blocked on the output: the reading stopped the pass.
  void stop_writer();

 private:
  /// The states of the body pass, one for each thread that cleans: made
  /// for the first pass and started afresh for each later one before it
  /// hands out any chunk, each used by its own thread only.
  struct PassStates {
    /// States for the reading and writing threads and `worker_threads` workers. Throws std::bad_alloc.
    PassStates(const RunOptions& options, const DizList& list, unsigned worker_threads);

    /// Every state started afresh for a pass with `options` and `list`.
    void restart(const RunOptions& options, const DizList& list);

    BodyPass reading;  ///< the reading thread's runs of lines it cleans in order
    BodyPass reading_helper;  ///< the reading thread's, for chunks it cleans while it waits
    BodyPass writing;  ///< the writing thread's, for chunks it cleans while it waits
    std::vector<std::unique_ptr<BodyPass>> workers;  ///< one for each worker, by its number
  };

  /// Worker thread `index`: cleans chunks in the order they were submitted
  /// until the pipeline ends.
  void work(unsigned index);

  /// Writing thread: writes the chunks of each pass as it is begun, until
  /// the pipeline ends.
  void writer_loop();

  /// Writing thread, or the reading thread when there is no writer: writes
  /// the oldest chunk once it is cleaned (cleaning others with `helper`
  /// meanwhile), adds up its counts and gives it back. kGoOn to go on; kEnd
  /// after the last chunk; else why the pass stops (the earliest failure in
  /// the input, as chunks are written in order).
  PassResult write_oldest(BodyPass& helper);

  /// Any thread that waits: cleans the oldest chunk no worker has taken yet
  /// with `pass`, and true; false when there is none. Called and returns
  /// with `lock` held on `mutex_`.
  bool help_clean(std::unique_lock<std::mutex>& lock, BodyPass& pass);

  /// Any thread that took `chunk` from `queue_`: cleans it with `pass` and
  /// hands it to the writer. Called and returns with `lock` held.
  void clean_taken(std::unique_lock<std::mutex>& lock, Chunk& chunk, BodyPass& pass);

  /// Writing thread: writes one pass's chunks in input order up to the last
  /// one or the first failure, which it reports and which stops the reading
  /// thread.
  void write_all_chunks();

  const Parallelism made_for_;
  // The pass bound by begin_pass(), null between two passes.
  ListingIo* io_ = nullptr;
  const RunOptions* options_ = nullptr;
  PassCounts* counts_ = nullptr;  ///< the writing thread's while the pass runs
  std::unique_ptr<PassStates> states_;  ///< made by the first pass, kept for the next
  bool in_pass_ = false;                ///< begin_pass() came and end_pass() not yet
  CancelToken cancel_;

  std::vector<std::unique_ptr<Chunk>> chunks_;  ///< every chunk, owned here

  std::mutex mutex_;
  std::condition_variable work_ready_;  ///< a chunk was queued, or the pipeline ends: wakes the workers
  std::condition_variable chunk_done_;  ///< a chunk was cleaned, or the pass ends: wakes the writer
  std::condition_variable chunk_free_;  ///< a chunk was given back, or the writer stopped: wakes the reader
  std::condition_variable writer_go_;   ///< a pass begun, or the pipeline ends: wakes the idle writer
  std::condition_variable idle_;        ///< a cleaning or the writer's pass ended: wakes end_pass()
  std::deque<Chunk*> queue_;     ///< guarded: submitted, not yet taken by a worker
  std::deque<Chunk*> in_order_;  ///< guarded: submitted, not yet written, in input order
  std::vector<Chunk*> free_;     ///< guarded: neither
  unsigned cleaning_ = 0;        ///< guarded: chunks taken from `queue_` and not cleaned yet
  bool writer_wanted_ = false;   ///< guarded: a pass was begun that the writer has not taken up yet
  bool pass_ending_ = false;     ///< guarded: end_pass() is ending the pass the writer may still write
  bool ending_ = false;          ///< guarded: the pipeline ends its threads
  bool writer_finished_ = true;  ///< guarded: the writing thread is done with the pass, or has none
  PassResult writer_result_ = PassResult::kGoOn;  ///< guarded: why it stopped, once it has

  std::vector<std::jthread> workers_;
  std::jthread writer_;
};

}  // namespace vork

#endif  // VORK_LISTING_CHUNK_PIPELINE_H_
