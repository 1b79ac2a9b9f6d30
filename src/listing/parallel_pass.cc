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
  chunk.output.clear();
  chunk.counts = RunStats{};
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

/// The workers and the chunks in flight: a fixed number of chunks, taken by
/// the reading thread, cleaned by the workers in input order, written and
/// given back by the reading thread.
class ChunkPipeline {
 public:
  /// Takes every buffer the pass needs and starts `threads` workers. Throws
  /// std::bad_alloc.
  ChunkPipeline(const ListingIo& io, const RunOptions& options, unsigned threads) {
    chunks_.resize(threads + 2);
    for (auto& chunk : chunks_) {
      chunk = std::make_unique<Chunk>();
      chunk->input.reserve(io.parallelism.chunk_bytes * 2 + LineReader::kMaxLine);
      chunk->output.reserve(io.parallelism.chunk_bytes + io.parallelism.chunk_bytes / 4);
      free_.push_back(chunk.get());
    }
    for (unsigned i = 0; i <= threads; ++i) passes_.push_back(std::make_unique<BodyPass>(options, io.list, io.edges));
    BreakKeyBlocked blocked;
    try {
      for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this, i] { work(*passes_[i + 1]); });
    } catch (const std::system_error&) {
      // No more threads to be had (a process or memory limit): the pass goes
      // on with those that started, or on this thread alone.
    }
  }

  ~ChunkPipeline() {
    cancel_.store(true, std::memory_order_relaxed);
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::jthread& worker : workers_) worker.join();
  }

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  /// The pass the reading thread cleans with itself, when it must.
  BodyPass& own_pass() { return *passes_[0]; }

  /// A free chunk, emptied, or null when every chunk is in flight.
  Chunk* take_free() {
    if (free_.empty()) return nullptr;
    Chunk* chunk = free_.back();
    free_.pop_back();
    chunk->input.truncate(0);
    chunk->first = false;
    chunk->last = false;
    chunk->done = false;
    chunk->result = PassResult::kGoOn;
    return chunk;
  }

  /// Hands a filled chunk to the workers.
  void submit(Chunk* chunk) {
    in_order_.push_back(chunk);
    if (workers_.empty()) {
      clean_chunk(*chunk, own_pass(), cancel_);
      chunk->done = true;
      return;
    }
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(chunk);
    }
    work_ready_.notify_one();
  }

  /// The oldest chunk not yet written, once it is cleaned; null when none is
  /// in flight, or when it is not cleaned yet and `wait` is false.
  Chunk* oldest(bool wait) {
    if (in_order_.empty()) return nullptr;
    Chunk* chunk = in_order_.front();
    std::unique_lock lock(mutex_);
    if (wait) chunk_done_.wait(lock, [chunk] { return chunk->done; });
    return chunk->done ? chunk : nullptr;
  }

  /// Gives the oldest chunk back once it is written.
  void release_oldest() {
    free_.push_back(in_order_.front());
    in_order_.pop_front();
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

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable chunk_done_;
  std::deque<Chunk*> queue_;     ///< submitted, not yet taken by a worker (under the mutex)
  std::deque<Chunk*> in_order_;  ///< submitted, not yet written (reading thread only)
  std::vector<Chunk*> free_;     ///< neither (reading thread only)
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<std::unique_ptr<BodyPass>> passes_;
  std::atomic<bool> cancel_{false};
  bool stopping_ = false;
  std::vector<std::jthread> workers_;
};

/// The reading and writing thread's side of the parallel pass.
class ParallelPass {
 public:
  ParallelPass(ListingIo& io, const RunOptions& options, RunStats& stats)
      : io_(io),
        options_(options),
        stats_(stats),
        chunk_bytes_(std::max<std::size_t>(io.parallelism.chunk_bytes, 1)),
        // A chunk this long without an entry line to cut before is cleaned by
        // this thread itself, so that chunks stay bounded.
        longest_chunk_(chunk_bytes_ * 2 + LineReader::kMaxLine),
        pipeline_(io, options, io.parallelism.threads) {}

  PassResult run(std::string_view first_line) {
    Chunk* chunk = nullptr;
    if (const PassResult r = take_chunk(chunk); r != PassResult::kGoOn) return r;
    chunk->input.assign(first_line);
    chunk->input.append(io_.input.take_buffered());
    for (;;) {
      bool at_end = false;
      if (const PassResult r = fill(*chunk, at_end); r != PassResult::kGoOn) {
        return r == PassResult::kReadError ? end_with_read_error(chunk) : r;
      }
      if (at_end) return finish(chunk);
      const std::size_t cut = last_entry_start(chunk->input.view());
      if (cut == 0 && (continuing_ || chunk->input.size() >= longest_chunk_)) {
        // No entry line to cut before: clean the whole lines here and read on.
        const std::size_t whole = whole_lines_length(chunk->input.view());
        if (const PassResult r = clean_here(chunk->input.view().substr(0, whole)); r != PassResult::kGoOn) return r;
        chunk->input.drop_front(whole);
        continue;
      }
      if (cut == 0) continue;  // read on into the same chunk
      if (continuing_) {
        // The run of continuation lines ends: its entry is completed here
        // and the pass goes back to chunks.
        if (const PassResult r = clean_here(chunk->input.view().substr(0, cut)); r != PassResult::kGoOn) return r;
        PassResult r = own_pass().complete_entry(io_.output, stats_);
        if (r == PassResult::kGoOn) r = interruption(io_.output);
        if (r != PassResult::kGoOn) return r;
        continuing_ = false;
        chunk->input.drop_front(cut);
        continue;
      }
      Chunk* next = nullptr;
      if (const PassResult r = take_chunk(next); r != PassResult::kGoOn) return r;
      next->input.assign(chunk->input.view().substr(cut));
      chunk->input.truncate(cut);
      submit(chunk);
      chunk = next;
      if (const PassResult r = write_chunks(false); r != PassResult::kGoOn) return r;
    }
  }

 private:
  /// The pass this thread cleans with itself.
  BodyPass& own_pass() { return pipeline_.own_pass(); }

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
    ++stats_.lines_read;  // the attempt that met the end
    if (continuing_) {
      if (const PassResult r = clean_here(chunk->input.view()); r != PassResult::kGoOn) return r;
      const PassResult r = own_pass().finish_input(io_.output, stats_);
      return r == PassResult::kGoOn ? interruption(io_.output) : r;
    }
    chunk->last = true;
    submit(chunk);
    return write_chunks(true);
  }

  /// A failed read: what was read whole before it is cleaned first, so a
  /// chunk that fails there ends the run as it would have without threads.
  PassResult end_with_read_error(Chunk* chunk) {
    if (!continuing_) {
      chunk->input.truncate(whole_lines_length(chunk->input.view()));
      if (chunk->input.size() > 0) submit(chunk);
      if (const PassResult r = write_chunks(true); r != PassResult::kGoOn) return r;
    }
    return PassResult::kReadError;
  }

  /// Hands a chunk to the workers.
  void submit(Chunk* chunk) {
    chunk->first = first_pending_;
    first_pending_ = false;
    pipeline_.submit(chunk);
  }

  /// A free chunk into `chunk`, writing cleaned ones to make room.
  PassResult take_chunk(Chunk*& chunk) {
    while ((chunk = pipeline_.take_free()) == nullptr) {
      if (const PassResult r = write_chunk(pipeline_.oldest(true)); r != PassResult::kGoOn) return r;
    }
    return PassResult::kGoOn;
  }

  /// Writes the cleaned chunks in input order: all of them when `all`, else
  /// those ready now.
  PassResult write_chunks(bool all) {
    while (Chunk* chunk = pipeline_.oldest(all)) {
      if (const PassResult r = write_chunk(chunk); r != PassResult::kGoOn) return r;
    }
    return PassResult::kGoOn;
  }

  /// Writes one cleaned chunk and adds up its counters.
  PassResult write_chunk(Chunk* chunk) {
    if (chunk->result != PassResult::kGoOn) return chunk->result;
    io_.output.write(chunk->output.bytes());
    stats_.lines_read += chunk->counts.lines_read;
    stats_.lines_written += chunk->counts.lines_written;
    stats_.files_kept += chunk->counts.files_kept;
    stats_.bytes_read += chunk->counts.bytes_read;
    pipeline_.release_oldest();
    if (!options_.quiet) io_.progress.update_progress(stats_.bytes_read);
    return interruption(io_.output);
  }

  /// Cleans whole lines on this thread, straight into the output, once every
  /// chunk before them is written: a run of continuation lines too long for
  /// a chunk, whose entry state no worker could know.
  PassResult clean_here(std::string_view lines) {
    if (!continuing_) {
      if (const PassResult r = write_chunks(true); r != PassResult::kGoOn) return r;
      continuing_ = true;
    }
    const std::atomic<bool> never{false};
    PassResult r = clean_lines(lines, first_pending_, own_pass(), io_.output, stats_, never);
    if (!lines.empty()) first_pending_ = false;
    if (r == PassResult::kGoOn) r = interruption(io_.output);
    if (!options_.quiet) io_.progress.update_progress(stats_.bytes_read);
    return r;
  }

  ListingIo& io_;
  const RunOptions& options_;
  RunStats& stats_;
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
