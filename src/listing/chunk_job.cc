#include "listing/chunk_job.h"

#include <new>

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

/// `count` states of the body pass with `options` and `list`. Throws std::bad_alloc.
std::vector<std::unique_ptr<BodyPass>> make_states(unsigned count, const RunOptions& options, const DizList& list) {
  std::vector<std::unique_ptr<BodyPass>> states;
  for (unsigned i = 0; i < count; ++i) states.push_back(std::make_unique<BodyPass>(options, list));
  return states;
}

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
      result =
          chunk.last ? pass.finish_input(chunk.output, chunk.counts) : pass.complete_entry(chunk.output, chunk.counts);
    }
  } catch (const std::bad_alloc&) {
    result = PassResult::kNoBufferMemory;
  }
  chunk.result = result;
}

std::vector<std::unique_ptr<Chunk>> ChunkJob::make_chunks(unsigned threads, std::size_t chunk_bytes) {
  std::vector<std::unique_ptr<Chunk>> chunks(chunk_count(threads));
  for (std::size_t slot = 0; slot < chunks.size(); ++slot) {
    chunks[slot] = std::make_unique<Chunk>();
    chunks[slot]->slot = slot;
    chunks[slot]->input.reserve(chunk_input_bytes(chunk_bytes));
    chunks[slot]->output.reserve(chunk_output_bytes(chunk_bytes));
  }
  return chunks;
}

ChunkJob::ChunkJob(std::vector<std::unique_ptr<Chunk>> chunks, unsigned threads, PassContext& io,
                   const RunOptions& options, PassCounts& counts)
    : chunks_(std::move(chunks)),
      io_(io),
      options_(options),
      counts_(counts),
      states_(make_states(pass_count(threads), options, io.list)),
      cancel_(pool_),
      pool_(*this, chunks_.size(), threads) {
  watch_io_thread(kReadingThread);
  // The writing thread has the most to do of all: the reading thread, which
  // waits for it now and then, starts the writing out to the disk instead.
  io_.output.start_writeback_elsewhere(true);
}

ChunkJob::~ChunkJob() {
  io_.output.start_writeback_elsewhere(false);
  unwatch_io_thread(kReadingThread);
}

PassResult ChunkJob::take_free(Chunk*& chunk) {
  std::size_t slot = 0;
  if (!pool_.take_free(slot)) return result_;
  chunk = chunks_[slot].get();
  chunk->input.truncate(0);
  chunk->output.clear();
  chunk->counts = PassCounts{};
  chunk->first = false;
  chunk->continues = false;
  chunk->last = false;
  chunk->result = PassResult::kGoOn;
  return PassResult::kGoOn;
}

PassResult ChunkJob::finish() {
  pool_.finish();
  return result_;
}

void ChunkJob::stop_writer() {
  io_.stop.request_stop();
  interrupt_io_thread(kWritingThread);
}

void ChunkJob::process(std::size_t item, unsigned helper) { clean_chunk(*chunks_[item], *states_[helper], cancel_); }

bool ChunkJob::consume(std::size_t item) {
  const Chunk& chunk = *chunks_[item];
  PassResult r = chunk.result;
  if (r == PassResult::kGoOn && break_requested()) r = PassResult::kBreak;
  if (r == PassResult::kGoOn) {
    io_.output.write(chunk.output.bytes());
    counts_ += chunk.counts;
    if (!options_.quiet) io_.progress.update_progress(counts_.bytes_read);
    r = break_or_write_error(io_.output);
  }
  if (r == PassResult::kGoOn && chunk.last) r = PassResult::kEnd;
  if (r == PassResult::kGoOn) return true;
  result_ = r;
  return false;
}

void ChunkJob::consumer_thread_begins() { watch_io_thread(kWritingThread); }

void ChunkJob::consumer_thread_ends() {
  unwatch_io_thread(kWritingThread);
  // The writer stopped on a failure: the reading has nothing to go on for.
  if (result_ != PassResult::kGoOn && result_ != PassResult::kEnd) {
    io_.stop.request_stop();
    interrupt_io_thread(kReadingThread);
  }
}

}  // namespace vork
