#include "listing/parallel_pass.h"

#include <pthread.h>
#include <signal.h>

#include <string.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "listing/body_pass.h"
#include "listing/listing_layout.h"
#include "listing/pass_steps.h"
#include "platform/break_key.h"
#include "platform/output_buffer.h"

namespace vork {

namespace {

/// Bytes read straight from the file, without the zero fill of a string.
class ByteBuffer {
 public:
  /// Makes room for `capacity` bytes in all. Throws std::bad_alloc.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  /// The bytes held.
  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  /// Where the next bytes go, and the room there.
  char* end() { return data_.get() + size_; }
  std::size_t room() const { return capacity_ - size_; }
  /// Counts `n` bytes written at end().
  void grow(std::size_t n) { size_ += n; }
  /// Replaces the bytes with `bytes`, which must not point into them.
  void assign(std::string_view bytes) {
    size_ = 0;
    append(bytes);
  }
  /// Appends `bytes`, making room as needed. Throws std::bad_alloc.
  void append(std::string_view bytes) {
    if (bytes.size() > room()) reserve(std::max(capacity_ * 2, size_ + bytes.size()));
    if (!bytes.empty()) std::memcpy(end(), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  /// Drops the first `n` bytes.
  void drop_front(std::size_t n) {
    std::memmove(data_.get(), data_.get() + n, size_ - n);
    size_ -= n;
  }
  /// Keeps the first `n` bytes.
  void truncate(std::size_t n) { size_ = n; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

/// A piece of the body: whole lines as the reader hands them out, from an
/// entry line (or from the line that ended the header) up to the entry line
/// that begins the next chunk.
struct Chunk {
  ByteBuffer input;       ///< the lines
  MemoryOutput output;    ///< what cleaning them wrote
  RunStats counts;        ///< what cleaning them counted
  bool first = false;     ///< begins with the line that ended the header, counted there
  bool last = false;      ///< ends at the end of the input
  bool done = false;      ///< cleaned: `output`, `counts` and `result` are ready
  PassResult result = PassResult::kGoOn;
};

/// The length of the lines of `bytes` that are whole: up to the last line
/// feed, or a piece of the longest length; what follows waits for more bytes.
std::size_t whole_lines_length(std::string_view bytes) {
  std::size_t length = 0;
  while (length < bytes.size()) {
    const std::string_view rest = bytes.substr(length);
    const std::size_t n = LineReader::first_line_length(rest);
    if (rest[n - 1] != '\n' && n < LineReader::kMaxLine) break;
    length += n;
  }
  return length;
}

/// Where the last entry line after the first byte of `bytes` begins, or 0
/// when none does. `bytes` begin at a line start; a cut there keeps every
/// line as the reader hands it out. Looks back from the end for a line feed
/// that an entry line follows; only bytes without one are walked line by
/// line, to find the pieces of lines longer than the reader hands out whole.
std::size_t last_entry_start(std::string_view bytes) {
  for (std::size_t end = bytes.size(); end > 1;) {
    const void* lf = memrchr(bytes.data(), '\n', end - 1);
    if (lf == nullptr) break;
    const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    if (bytes[start] != ' ') return start;
    end = start;
  }
  std::size_t found = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (at > 0 && bytes[at] != ' ') found = at;
    at += LineReader::first_line_length(bytes.substr(at));
  }
  return found;
}

/// Cleans the lines of `bytes` with `pass`, counting them as the single
/// pass counts its reads: the line that ended the header was counted there,
/// and every later line counts one byte less than it holds.
PassResult clean_lines(std::string_view bytes, bool first, BodyPass& pass, OutputBuffer& out, RunStats& counts,
                       const std::atomic<bool>& cancel) {
  while (!bytes.empty()) {
    // The end-of-file byte alone after the last line is the end, not a line.
    if (bytes == "\x1a" && !first) break;
    const std::size_t n = LineReader::first_line_length(bytes);
    if (!first) {
      ++counts.lines_read;
      counts.bytes_read += static_cast<std::int64_t>(n) - 1;
    }
    first = false;
    if (const PassResult r = pass.take_line(bytes.substr(0, n), out, counts); r != PassResult::kGoOn) return r;
    if (break_requested() || cancel.load(std::memory_order_relaxed)) return PassResult::kBreak;
    bytes.remove_prefix(n);
  }
  return PassResult::kGoOn;
}

/// Cleans one chunk with `pass`, a state of its own.
void clean_chunk(Chunk& chunk, BodyPass& pass, const std::atomic<bool>& cancel) {
  PassResult result;
  try {
    result = clean_lines(chunk.input.view(), chunk.first, pass, chunk.output, chunk.counts, cancel);
    if (result == PassResult::kGoOn) {
      // An entry left open at the end of a chunk gets what the next entry
      // line would give it, except at the end of the input.
      result = chunk.last ? pass.finish_input(chunk.output, chunk.counts)
                          : pass.complete_entry(chunk.output, chunk.counts);
    }
  } catch (const std::bad_alloc&) {
    result = PassResult::kNoBufferMemory;
  }
  chunk.result = result;
}

/// Blocks the break key in the threads started while it lives, so that the
/// signal always reaches the thread that reads and writes the files, where it
/// interrupts a blocked read or write.
class BreakKeyBlocked {
 public:
  BreakKeyBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~BreakKeyBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BreakKeyBlocked(const BreakKeyBlocked&) = delete;
  BreakKeyBlocked& operator=(const BreakKeyBlocked&) = delete;

 private:
  sigset_t saved_;
};

/// The workers, the writer and the chunks in flight: a fixed number of
/// chunks, filled by the reading thread, cleaned by the workers (and by the
/// reading and writing threads while they wait), written in input order by
/// the writing thread and handed back to be filled again. `threads` counts
/// them all.
class ChunkPipeline {
 public:
  /// Takes every buffer the pass needs and starts the writer and `threads`
  /// workers. Throws std::bad_alloc.
  ChunkPipeline(ListingIo& io, const RunOptions& options, RunStats& stats, unsigned threads)
      : io_(io), options_(options), stats_(stats) {
    chunks_.resize(2 * threads + 2);
    for (auto& chunk : chunks_) {
      chunk = std::make_unique<Chunk>();
      chunk->input.reserve(io.parallelism.chunk_bytes * 2 + LineReader::kMaxLine);
      chunk->output.reserve(io.parallelism.chunk_bytes + io.parallelism.chunk_bytes / 4);
      free_.push_back(chunk.get());
    }
    // The reading and the writing thread clean chunks too while they wait;
    // the other threads only clean. Each has a state of its own, and the
    // reading thread one more for the runs it cleans in order.
    const unsigned workers = threads > 2 ? threads - 2 : 0;
    for (unsigned i = 0; i < workers + 3; ++i) passes_.push_back(std::make_unique<BodyPass>(options, io.list, io.edges));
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
    chunk->counts = RunStats{};
    chunk->first = false;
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
      stats_.lines_read += chunk->counts.lines_read;
      stats_.lines_written += chunk->counts.lines_written;
      stats_.files_kept += chunk->counts.files_kept;
      stats_.bytes_read += chunk->counts.bytes_read;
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
  RunStats& stats_;  ///< the writer's while the pass runs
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

/// The reading thread's side of the parallel pass: reads, cuts, hands on.
class ParallelPass {
 public:
  ParallelPass(ListingIo& io, const RunOptions& options, RunStats& stats)
      : io_(io),
        chunk_bytes_(std::max<std::size_t>(io.parallelism.chunk_bytes, 1)),
        // A chunk this long without an entry line to cut before is cleaned by
        // this thread itself, so that chunks stay bounded.
        longest_chunk_(chunk_bytes_ * 2 + LineReader::kMaxLine),
        pipeline_(io, options, stats, io.parallelism.threads) {}

  PassResult run(std::string_view first_line) {
    Chunk* chunk = nullptr;
    if (const PassResult r = pipeline_.take_free(chunk); r != PassResult::kGoOn) return r;
    chunk->input.assign(first_line);
    chunk->input.append(io_.input.take_buffered());
    for (;;) {
      bool at_end = false;
      if (const PassResult r = fill(*chunk, at_end); r != PassResult::kGoOn) return stop_with(r, chunk);
      if (at_end) return finish(chunk);
      const std::size_t cut = last_entry_start(chunk->input.view());
      if (cut == 0 && !continuing_ && chunk->input.size() < longest_chunk_) continue;  // read on into the chunk
      if (cut == 0 || continuing_) {
        // No entry line to cut before, or the end of a run that had none:
        // this thread cleans the whole lines itself, carrying its state.
        const std::size_t length = cut == 0 ? whole_lines_length(chunk->input.view()) : cut;
        if (length == 0) continue;  // not one whole line yet: read on
        if (const PassResult r = clean_here(chunk, length, cut != 0); r != PassResult::kGoOn) return r;
        continue;
      }
      Chunk* next = nullptr;
      if (const PassResult r = pipeline_.take_free(next); r != PassResult::kGoOn) return r;
      next->input.assign(chunk->input.view().substr(cut));
      chunk->input.truncate(cut);
      submit(chunk, false);
      chunk = next;
    }
  }

 private:
  /// Reads into `chunk` until it holds a chunk's worth of bytes, or more
  /// than it did when it held that already, or the input ends (`at_end`).
  PassResult fill(Chunk& chunk, bool& at_end) {
    // A chunk without an entry line to cut before grows by half at least, so
    // that looking for one again costs little however small the chunks.
    const std::size_t size = chunk.input.size();
    const std::size_t target = size < chunk_bytes_ ? chunk_bytes_ : size + std::max(chunk_bytes_, size / 2);
    chunk.input.reserve(target);
    while (chunk.input.size() < target) {
      if (break_requested()) return PassResult::kBreak;
      if (const PassResult r = pipeline_.writer_failure(); r != PassResult::kGoOn) return r;
      std::size_t got = 0;
      switch (io_.input.read_into(chunk.input.end(), target - chunk.input.size(), got)) {
        case LineReader::Result::kLine:
          chunk.input.grow(got);
          break;
        case LineReader::Result::kEnd:
          at_end = true;
          return PassResult::kGoOn;
        case LineReader::Result::kError:
          return PassResult::kReadError;
        case LineReader::Result::kInterrupted:
          return PassResult::kBreak;
      }
    }
    return PassResult::kGoOn;
  }

  /// The end of the input: the last chunk, then everything written.
  PassResult finish(Chunk* chunk) {
    ++chunk->counts.lines_read;  // the attempt that met the end
    if (continuing_) {
      const std::atomic<bool> never{false};
      BodyPass& pass = pipeline_.own_pass();
      PassResult r = clean_lines(chunk->input.view(), first_pending_, pass, chunk->output, chunk->counts, never);
      if (r == PassResult::kGoOn) r = pass.finish_input(chunk->output, chunk->counts);
      chunk->result = r;
      chunk->last = true;
      submit(chunk, true);
    } else {
      chunk->last = true;
      submit(chunk, false);
    }
    return pipeline_.finish();
  }

  /// Ends the pass early with `r`: a break at once; a failed read once what
  /// was read whole before it is cleaned and written, so that a chunk that
  /// fails there ends the run as it would have without threads; the writer's
  /// own failure when it stopped the reading.
  PassResult stop_with(PassResult r, Chunk* chunk) {
    if (const PassResult failed = pipeline_.writer_failure(); failed != PassResult::kGoOn) return failed;
    if (r != PassResult::kReadError) {
      request_stop(kWriterSlot);
      return r;
    }
    chunk->input.truncate(continuing_ ? 0 : whole_lines_length(chunk->input.view()));
    if (chunk->input.size() > 0) {
      submit(chunk, false);
      Chunk* marker = nullptr;
      if (const PassResult taken = pipeline_.take_free(marker); taken != PassResult::kGoOn) return taken;
      chunk = marker;
    }
    chunk->result = PassResult::kReadError;
    submit(chunk, true);
    return pipeline_.finish();
  }

  /// Hands a chunk on, marking the one that holds the line that ended the
  /// header.
  void submit(Chunk* chunk, bool cleaned) {
    chunk->first = first_pending_;
    first_pending_ = false;
    pipeline_.submit(chunk, cleaned);
  }

  /// Cleans the first `length` bytes of `chunk`, whole lines, on this
  /// thread with its own state, which carries over from one call to the
  /// next: a run of continuation lines too long for a chunk, whose entry
  /// state no worker could know. With `ends_run` the entry is completed
  /// after them, as its next entry line would, and chunks go on from there.
  /// The cleaned lines go on to the writer in their turn; the bytes after
  /// them stay in `chunk`, which is handed on and replaced.
  PassResult clean_here(Chunk*& chunk, std::size_t length, bool ends_run) {
    Chunk* rest = nullptr;
    if (const PassResult r = pipeline_.take_free(rest); r != PassResult::kGoOn) return r;
    rest->input.assign(chunk->input.view().substr(length));
    chunk->input.truncate(length);
    const std::atomic<bool> never{false};
    BodyPass& pass = pipeline_.own_pass();
    PassResult r = PassResult::kGoOn;
    try {
      r = clean_lines(chunk->input.view(), first_pending_, pass, chunk->output, chunk->counts, never);
      if (r == PassResult::kGoOn && ends_run) r = pass.complete_entry(chunk->output, chunk->counts);
    } catch (const std::bad_alloc&) {
      r = PassResult::kNoBufferMemory;
    }
    chunk->result = r;
    submit(chunk, true);
    chunk = rest;
    continuing_ = !ends_run;
    return PassResult::kGoOn;
  }

  ListingIo& io_;
  const std::size_t chunk_bytes_;
  const std::size_t longest_chunk_;
  ChunkPipeline pipeline_;
  bool first_pending_ = true;  ///< the line that ended the header is still to be cleaned
  bool continuing_ = false;    ///< this thread is cleaning a run no chunk could hold
};

}  // namespace

PassResult parallel_body_pass(ListingIo& io, const RunOptions& options, RunStats& stats, std::string_view first_line) {
  ParallelPass pass(io, options, stats);
  return pass.run(first_line);
}

}  // namespace vork
