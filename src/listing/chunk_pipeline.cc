#include "listing/chunk_pipeline.h"

#include <new>
#include <system_error>

#include "listing/pass_steps.h"
#include "platform/break_key.h"
#include "platform/line_reader.h"

namespace vork {

namespace {

/// The two threads of the pass that block on a file, as the break handler
/// knows them: the one that reads the input and the one that writes the
/// output.
constexpr int kReadingThread = 0;
constexpr int kWritingThread = 1;
static_assert(kWritingThread < kWatchedThreads);

}  // namespace

PassResult clean_lines(std::string_view bytes, bool first, bool continues, BodyPass& pass, OutputBuffer& out,
                       PassCounts& counts, const CancelToken& cancel) {
  while (!bytes.empty()) {
    // The end-of-file byte alone after the last line is the end, not a line.
    if (!first && LineReader::is_end_of_file_mark(bytes)) break;
    const std::size_t n = LineReader::first_line_length(bytes);
    if (!first) counts.body_line_read(n);
    first = false;
    const std::string_view line = bytes.substr(0, n);
    if (const PassResult r = pass.take_line(line, continues, out, counts); r != PassResult::kGoOn) return r;
    if (cancel.cancelled()) return PassResult::kBreak;
    continues = LineReader::is_open_piece(line);
    bytes.remove_prefix(n);
  }
  return PassResult::kGoOn;
}

void clean_chunk(Chunk& chunk, BodyPass& pass, const CancelToken& cancel) {
  PassResult result;
  try {
    result = clean_lines(chunk.input.view(), chunk.first, chunk.continues, pass, chunk.output, chunk.counts, cancel);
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

ChunkPipeline::ChunkPipeline(ListingIo& io, const RunOptions& options, PassCounts& counts, unsigned threads)
    : io_(io),
      options_(options),
      counts_(counts),
      reading_pass_(options, io.list),
      reading_helper_pass_(options, io.list),
      writing_pass_(options, io.list) {
  chunks_.resize(chunk_count(threads));
  for (auto& chunk : chunks_) {
    chunk = std::make_unique<Chunk>();
    chunk->input.reserve(chunk_input_bytes(io.parallelism.chunk_bytes));
    chunk->output.reserve(chunk_output_bytes(io.parallelism.chunk_bytes));
    free_.push_back(chunk.get());
  }
  const unsigned workers = worker_count(threads);
  for (unsigned i = 0; i < workers; ++i) {
    worker_passes_.push_back(std::make_unique<BodyPass>(options, io.list));
  }
  watch_io_thread(kReadingThread);
  try {
    // The writer takes the break key like this thread; the workers never
    // block on a file and leave it to these two.
    writer_ = std::jthread([this] { write_all_chunks(); });
    BreakKeyBlocked blocked;
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this, i] { work(*worker_passes_[i]); });
  } catch (const std::system_error&) {
    // No more threads to be had (a process or memory limit): the pass goes
    // on with those that started, or on this thread alone.
  } catch (const std::bad_alloc&) {
    // No memory for one more thread's state: the same. (Thrown out of the
    // constructor, it would leave the started threads waiting forever.)
  }
}

ChunkPipeline::~ChunkPipeline() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  cancel_.cancel();
  work_ready_.notify_all();
  chunk_done_.notify_all();
  for (std::jthread& worker : workers_) worker.join();
  if (writer_.joinable()) writer_.join();
  unwatch_io_thread(kReadingThread);
}

PassResult ChunkPipeline::take_free(Chunk*& chunk) {
  {
    std::unique_lock lock(mutex_);
    while (free_.empty()) {
      // The writer stops before the last chunk only on a failure.
      if (writer_finished_) return writer_result_;
      if (help_clean(lock, reading_helper_pass_)) continue;
      if (writer_.joinable()) {
        chunk_free_.wait(lock);
        continue;
      }
      // No writer thread: this one writes to make room.
      lock.unlock();
      if (const PassResult r = write_oldest(reading_helper_pass_); r != PassResult::kGoOn) return r;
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

void ChunkPipeline::submit(Chunk* chunk, bool cleaned) {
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

PassResult ChunkPipeline::finish() {
  if (!writer_.joinable()) {
    // No writer thread: this one writes every chunk up to the last.
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (in_order_.empty()) return PassResult::kEnd;
      }
      if (const PassResult r = write_oldest(reading_helper_pass_); r != PassResult::kGoOn) return r;
    }
  }
  std::unique_lock lock(mutex_);
  while (!writer_finished_) {
    if (!help_clean(lock, reading_helper_pass_)) chunk_free_.wait(lock);
  }
  return writer_result_;
}

PassResult ChunkPipeline::writer_failure() {
  std::lock_guard lock(mutex_);
  return writer_finished_ ? writer_result_ : PassResult::kGoOn;
}

void ChunkPipeline::work(BodyPass& pass) {
  for (;;) {
    Chunk* chunk = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return ending_ || !queue_.empty(); });
      if (ending_) return;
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

PassResult ChunkPipeline::write_oldest(BodyPass& helper) {
  Chunk* chunk = nullptr;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (ending_) return PassResult::kBreak;
      if (!in_order_.empty() && in_order_.front()->done) break;
      if (!help_clean(lock, helper)) chunk_done_.wait(lock);
    }
    chunk = in_order_.front();
  }
  PassResult r = chunk->result;
  if (r == PassResult::kGoOn && break_requested()) r = PassResult::kBreak;
  if (r == PassResult::kGoOn) {
    io_.output.write(chunk->output.bytes());
    counts_ += chunk->counts;
    if (!options_.quiet) io_.progress.update_progress(counts_.bytes_read);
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

bool ChunkPipeline::help_clean(std::unique_lock<std::mutex>& lock, BodyPass& pass) {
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

void ChunkPipeline::write_all_chunks() {
  watch_io_thread(kWritingThread);
  PassResult r;
  do {
    r = write_oldest(writing_pass_);
  } while (r == PassResult::kGoOn);
  unwatch_io_thread(kWritingThread);
  {
    std::lock_guard lock(mutex_);
    writer_result_ = r;
    writer_finished_ = true;
  }
  chunk_free_.notify_all();
  if (r != PassResult::kEnd) request_stop(kReadingThread);
}

void ChunkPipeline::stop_writer() { request_stop(kWritingThread); }

}  // namespace vork
