#ifndef VORK_LISTING_CHUNK_PIPELINE_H_
#define VORK_LISTING_CHUNK_PIPELINE_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "listing/body_pass.h"
#include "listing/pass_result.h"
#include "listing/pass_steps.h"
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
  PassCounts counts;        ///< what cleaning them counted
  bool first = false;     ///< begins with the line that ended the header, counted there
  bool continues = false; ///< begins with a later piece of a line the bytes before it began
  bool last = false;      ///< ends at the end of the input
  bool done = false;      ///< cleaned: `output`, `counts` and `result` are ready
  PassResult result = PassResult::kGoOn;
};

/// Cleans the lines of `bytes` with `pass`, counting them as the single
/// pass counts its reads: the line that ended the header was counted there,
/// and every later line counts one byte less than it holds. With
/// `continues` the first line is a later piece of a line begun before
/// `bytes`; after it, each line is one when the line before was an open piece.
PassResult clean_lines(std::string_view bytes, bool first, bool continues, BodyPass& pass, OutputBuffer& out,
                       PassCounts& counts, const std::atomic<bool>& cancel);

/// Cleans one chunk with `pass`, a state of its own: its result, output and
/// counters are left in it.
void clean_chunk(Chunk& chunk, BodyPass& pass, const std::atomic<bool>& cancel);

/// The workers, the writer and the chunks in flight: a fixed number of
/// chunks, filled by the reading thread, cleaned by the workers (and by the
/// reading and writing threads while they wait), written in input order by
/// the writing thread and handed back to be filled again. `threads` counts
/// them all.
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

  /// Takes every buffer the pass needs and starts the writer and
  /// `threads` - 2 workers (none for fewer threads). Throws std::bad_alloc.
  ChunkPipeline(ListingIo& io, const RunOptions& options, PassCounts& stats, unsigned threads)
      : io_(io), options_(options), stats_(stats) {
    chunks_.resize(chunk_count(threads));
    for (auto& chunk : chunks_) {
      chunk = std::make_unique<Chunk>();
      chunk->input.reserve(chunk_input_bytes(io.parallelism.chunk_bytes));
      chunk->output.reserve(chunk_output_bytes(io.parallelism.chunk_bytes));
      free_.push_back(chunk.get());
    }
    // The reading and the writing thread clean chunks too while they wait;
    // the other threads only clean. Each has a state of its own, and the
    // reading thread one more for the runs it cleans in order.
    const unsigned workers = worker_count(threads);
    for (unsigned i = 0; i < pass_count(threads); ++i) {
      passes_.push_back(std::make_unique<BodyPass>(options, io.list, io.edges));
    }
    watch_io_thread(kReaderSlot);
    try {
      // The writer takes the break key like this thread; the workers never
      // block on a file and leave it to these two.
      writer_ = std::jthread([this] { write_all_chunks(); });
      BreakKeyBlocked blocked;
      for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this, i] { work(*passes_[i + 3]); });
    } catch (const std::system_error&) {
      // No more threads to be had (a process or memory limit): the pass goes
      // on with those that started, or on this thread alone.
    } catch (const std::bad_alloc&) {
      // No memory for one more thread's state: the same. (Thrown out of the
      // constructor, it would leave the started threads waiting forever.)
    }
  }

  ~ChunkPipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cancel_.store(true, std::memory_order_relaxed);
    work_ready_.notify_all();
    chunk_done_.notify_all();
    for (std::jthread& worker : workers_) worker.join();
    if (writer_.joinable()) writer_.join();
    unwatch_io_thread(kReaderSlot);
  }

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  /// The pass the reading thread cleans with itself.
  BodyPass& own_pass() { return *passes_[0]; }

  /// A free chunk, emptied, into `chunk`; waits for the writer to give one
  /// back, cleaning chunks meanwhile. Anything but kGoOn: the writer stopped
  /// the pass.
  PassResult take_free(Chunk*& chunk) {
    {
      std::unique_lock lock(mutex_);
      while (free_.empty()) {
        if (writer_finished_) return writer_result_ == PassResult::kGoOn ? PassResult::kBreak : writer_result_;
        if (help_clean(lock, *passes_[1])) continue;
        if (writer_.joinable()) {
          chunk_free_.wait(lock);
          continue;
        }
        // No writer thread: this one writes to make room.
        lock.unlock();
        if (const PassResult r = write_oldest(*passes_[1]); r != PassResult::kGoOn) return r;
        lock.lock();
      }
      chunk = free_.back();
      free_.pop_back();
    }
    chunk->input.truncate(0);
    chunk->output.clear();
    chunk->counts = PassCounts{};
    chunk->first = false;
    chunk->continues = false;
    chunk->last = false;
    chunk->done = false;
    chunk->result = PassResult::kGoOn;
    return PassResult::kGoOn;
  }

  /// Hands a filled chunk on: to the workers, or straight to the writer when
  /// `cleaned` says this thread cleaned it already.
  void submit(Chunk* chunk, bool cleaned) {
    {
      std::lock_guard lock(mutex_);
      in_order_.push_back(chunk);
      if (cleaned) {
        chunk->done = true;
      } else {
        queue_.push_back(chunk);
      }
    }
    if (cleaned) {
      chunk_done_.notify_all();
    } else {
      work_ready_.notify_one();
    }
  }

  /// Waits until every chunk handed on is written, or the writer stopped:
  /// its result.
  PassResult finish() {
    if (!writer_.joinable()) {
      for (;;) {
        {
          std::lock_guard lock(mutex_);
          if (in_order_.empty()) return PassResult::kGoOn;
        }
        if (const PassResult r = write_oldest(*passes_[1]); r != PassResult::kGoOn) return r;
      }
    }
    std::unique_lock lock(mutex_);
    while (!writer_finished_) {
      if (!help_clean(lock, *passes_[1])) chunk_free_.wait(lock);
    }
    return writer_result_;
  }

  /// The writer's failure, once it has stopped on one; else kGoOn.
  PassResult writer_failure() {
    std::lock_guard lock(mutex_);
    return writer_finished_ ? writer_result_ : PassResult::kGoOn;
  }

 private:
  /// A worker: cleans chunks in the order they were submitted until stopped.
  void work(BodyPass& pass) {
    for (;;) {
      Chunk* chunk = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        chunk = queue_.front();
        queue_.pop_front();
      }
      clean_chunk(*chunk, pass, cancel_);
      {
        std::lock_guard lock(mutex_);
        chunk->done = true;
      }
      chunk_done_.notify_all();
    }
  }

  /// Writes the oldest chunk once it is cleaned, adds up its counters and
  /// gives it back. kEnd after the last chunk; kGoOn to go on; else why the
  /// pass stops (the earliest failure in the input, as chunks are taken in
  /// order).
  PassResult write_oldest(BodyPass& helper) {
    Chunk* chunk = nullptr;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (stopping_) return PassResult::kBreak;
        if (!in_order_.empty() && in_order_.front()->done) break;
        if (!help_clean(lock, helper)) chunk_done_.wait(lock);
      }
      chunk = in_order_.front();
    }
    PassResult r = chunk->result;
    if (r == PassResult::kGoOn && break_requested()) r = PassResult::kBreak;
    if (r == PassResult::kGoOn) {
      io_.output.write(chunk->output.bytes());
      stats_ += chunk->counts;
      if (!options_.quiet) io_.progress.update_progress(stats_.bytes_read);
      r = interruption(io_.output);
    }
    const bool last = chunk->last;
    {
      std::lock_guard lock(mutex_);
      in_order_.pop_front();
      free_.push_back(chunk);
    }
    chunk_free_.notify_all();
    return r == PassResult::kGoOn && last ? PassResult::kEnd : r;
  }

  /// Cleans the oldest chunk no worker has taken yet with `pass`, and true;
  /// false when there is none. Called and returns with `lock` held.
  bool help_clean(std::unique_lock<std::mutex>& lock, BodyPass& pass) {
    if (queue_.empty()) return false;
    Chunk* chunk = queue_.front();
    queue_.pop_front();
    lock.unlock();
    clean_chunk(*chunk, pass, cancel_);
    lock.lock();
    chunk->done = true;
    chunk_done_.notify_all();
    return true;
  }

  /// The writer: writes chunks in input order up to the last one or the
  /// first failure, which it reports and which stops the reading thread.
  void write_all_chunks() {
    watch_io_thread(kWriterSlot);
    PassResult r;
    do {
      r = write_oldest(*passes_[2]);
    } while (r == PassResult::kGoOn);
    unwatch_io_thread(kWriterSlot);
    {
      std::lock_guard lock(mutex_);
      writer_result_ = r == PassResult::kEnd ? PassResult::kGoOn : r;
      writer_finished_ = true;
    }
    chunk_free_.notify_all();
    if (r != PassResult::kEnd) request_stop(kReaderSlot);
  }

  ListingIo& io_;
  const RunOptions& options_;
  PassCounts& stats_;  ///< the writer's while the pass runs
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable chunk_done_;
  std::condition_variable chunk_free_;
  std::deque<Chunk*> queue_;     ///< submitted, not yet taken by a worker
  std::deque<Chunk*> in_order_;  ///< submitted, not yet written
  std::vector<Chunk*> free_;     ///< neither
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<std::unique_ptr<BodyPass>> passes_;
  std::atomic<bool> cancel_{false};
  bool stopping_ = false;
  bool writer_finished_ = false;
  PassResult writer_result_ = PassResult::kGoOn;
  std::vector<std::jthread> workers_;
  std::jthread writer_;
};

}  // namespace vork

#endif  // VORK_LISTING_CHUNK_PIPELINE_H_
