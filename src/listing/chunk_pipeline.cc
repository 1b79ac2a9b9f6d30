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

ChunkPipeline::PassStates::PassStates(const RunOptions& options, const DizList& list, unsigned worker_threads)
    : reading(options, list), reading_helper(options, list), writing(options, list) {
  for (unsigned i = 0; i < worker_threads; ++i) workers.push_back(std::make_unique<BodyPass>(options, list));
}

void ChunkPipeline::PassStates::restart(const RunOptions& options, const DizList& list) {
  reading.restart(options, list);
  reading_helper.restart(options, list);
  writing.restart(options, list);
  for (const auto& worker : workers) worker->restart(options, list);
}

ChunkPipeline::ChunkPipeline(unsigned threads, std::size_t chunk_bytes) : made_for_{threads, chunk_bytes} {
  chunks_.resize(chunk_count(threads));
  for (auto& chunk : chunks_) {
    chunk = std::make_unique<Chunk>();
    chunk->input.reserve(chunk_input_bytes(chunk_bytes));
    chunk->output.reserve(chunk_output_bytes(chunk_bytes));
    free_.push_back(chunk.get());
  }
  try {
    // The writer takes the break key like this thread; the workers never
    // block on a file and leave it to these two.
    writer_ = std::jthread([this] { writer_loop(); });
    BreakKeyBlocked blocked;
    for (unsigned i = 0; i < worker_count(threads); ++i) workers_.emplace_back([this, i] { work(i); });
  } catch (const std::system_error&) {
    // No more threads to be had (a process or memory limit): the passes go
    // on with those that started, or on this thread alone.
  } catch (const std::bad_alloc&) {
    // No memory for one more thread's state: the same. (Thrown out of the
    // constructor, it would leave the started threads waiting forever.)
  }
}

ChunkPipeline::~ChunkPipeline() {
  if (in_pass_) end_pass();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_ready_.notify_all();
  writer_go_.notify_all();
  for (std::jthread& worker : workers_) worker.join();
  if (writer_.joinable()) writer_.join();
}

void ChunkPipeline::begin_pass(ListingIo& io, const RunOptions& options, PassCounts& counts) {
  // No other thread touches the states between two passes. The workers
  // that started; a worker's number is its place among them.
  if (states_) {
    states_->restart(options, io.list);
  } else {
    states_ = std::make_unique<PassStates>(options, io.list, static_cast<unsigned>(workers_.size()));
  }
  watch_io_thread(kReadingThread);
  {
    std::lock_guard lock(mutex_);
    in_pass_ = true;
    io_ = &io;
    options_ = &options;
    counts_ = &counts;
    writer_finished_ = false;
    writer_result_ = PassResult::kGoOn;
    writer_wanted_ = writer_.joinable();
  }
  writer_go_.notify_all();
}

void ChunkPipeline::end_pass() {
  {
    std::unique_lock lock(mutex_);
    pass_ending_ = true;
    // What no thread took yet is never cleaned; what one cleans stops at
    // its next line.
    queue_.clear();
    cancel_.cancel();
    chunk_done_.notify_all();
    idle_.wait(lock, [this] { return cleaning_ == 0 && (writer_finished_ || !writer_.joinable()); });
    in_order_.clear();
    free_.clear();
    for (const auto& chunk : chunks_) free_.push_back(chunk.get());
    pass_ending_ = false;
    io_ = nullptr;
    options_ = nullptr;
    counts_ = nullptr;
    in_pass_ = false;
  }
  cancel_.renew();
  unwatch_io_thread(kReadingThread);
}

PassResult ChunkPipeline::take_free(Chunk*& chunk) {
  {
    std::unique_lock lock(mutex_);
    while (free_.empty()) {
      // The writer stops before the last chunk only on a failure.
      if (writer_finished_) return writer_result_;
      if (help_clean(lock, states_->reading_helper)) continue;
      if (writer_.joinable()) {
        chunk_free_.wait(lock);
        continue;
      }
      // No writer thread: this one writes to make room.
      lock.unlock();
      if (const PassResult r = write_oldest(states_->reading_helper); r != PassResult::kGoOn) return r;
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
      if (const PassResult r = write_oldest(states_->reading_helper); r != PassResult::kGoOn) return r;
    }
  }
  std::unique_lock lock(mutex_);
  while (!writer_finished_) {
    if (!help_clean(lock, states_->reading_helper)) chunk_free_.wait(lock);
  }
  return writer_result_;
}

PassResult ChunkPipeline::writer_failure() {
  std::lock_guard lock(mutex_);
  return writer_finished_ ? writer_result_ : PassResult::kGoOn;
}

void ChunkPipeline::work(unsigned index) {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (ending_) return;
    Chunk* chunk = queue_.front();
    queue_.pop_front();
    clean_taken(lock, *chunk, *states_->workers[index]);
  }
}

void ChunkPipeline::clean_taken(std::unique_lock<std::mutex>& lock, Chunk& chunk, BodyPass& pass) {
  ++cleaning_;
  lock.unlock();
  clean_chunk(chunk, pass, cancel_);
  lock.lock();
  chunk.done = true;
  --cleaning_;
  chunk_done_.notify_all();
  if (pass_ending_ && cleaning_ == 0) idle_.notify_all();
}

PassResult ChunkPipeline::write_oldest(BodyPass& helper) {
  Chunk* chunk = nullptr;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (pass_ending_) return PassResult::kBreak;
      if (!in_order_.empty() && in_order_.front()->done) break;
      if (!help_clean(lock, helper)) chunk_done_.wait(lock);
    }
    chunk = in_order_.front();
  }
  PassResult r = chunk->result;
  if (r == PassResult::kGoOn && break_requested()) r = PassResult::kBreak;
  if (r == PassResult::kGoOn) {
    io_->output.write(chunk->output.bytes());
    *counts_ += chunk->counts;
    if (!options_->quiet) io_->progress.update_progress(counts_->bytes_read);
    r = interruption(io_->output);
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
  clean_taken(lock, *chunk, pass);
  return true;
}

void ChunkPipeline::writer_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    writer_go_.wait(lock, [this] { return ending_ || writer_wanted_; });
    if (ending_) return;
    writer_wanted_ = false;
    lock.unlock();
    write_all_chunks();
    lock.lock();
  }
}

void ChunkPipeline::write_all_chunks() {
  watch_io_thread(kWritingThread);
  BodyPass* helper = nullptr;
  {
    std::lock_guard lock(mutex_);
    helper = &states_->writing;
  }
  PassResult r;
  do {
    r = write_oldest(*helper);
  } while (r == PassResult::kGoOn);
  unwatch_io_thread(kWritingThread);
  bool ended_by_reader = false;
  {
    std::lock_guard lock(mutex_);
    writer_result_ = r;
    writer_finished_ = true;
    ended_by_reader = pass_ending_;
  }
  chunk_free_.notify_all();
  idle_.notify_all();
  // A pass the reading thread ends has no reading to stop any more.
  if (r != PassResult::kEnd && !ended_by_reader) request_stop(kReadingThread);
}

void ChunkPipeline::stop_writer() { request_stop(kWritingThread); }

}  // namespace vork
