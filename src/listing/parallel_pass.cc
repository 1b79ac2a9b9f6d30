#include "listing/parallel_pass.h"

#include <algorithm>
#include <new>

#include "listing/chunk_cut.h"
#include "listing/chunk_job.h"
#include "platform/break_key.h"
#include "platform/line_reader.h"

namespace vork {

namespace {

/// The reading thread's side of the parallel pass: reads, cuts, hands on.
class ParallelPass {
 public:
  ParallelPass(ChunkJob& job, PassContext& io, const ListingLayout& layout)
      : io_(io),
        layout_(layout),
        chunk_bytes_(std::max<std::size_t>(io.parallelism.chunk_bytes, 1)),
        // A chunk this long without an entry line to cut before is cleaned by
        // this thread itself, so that chunks stay bounded.
        longest_chunk_(chunk_bytes_ * 2 + LineReader::kMaxLine),
        job_(job) {}

  PassResult run(std::string_view first_line) {
    Chunk* chunk = nullptr;
    if (const PassResult r = job_.take_free(chunk); r != PassResult::kGoOn) return r;
    chunk->input.assign(first_line);
    chunk->input.append(io_.input.take_buffered());
    // A chunk that holds a chunk's worth already (the lines read ahead to
    // learn the columns, or what a cut left over) is cut before more is
    // read: a pipe need not give more before those lines are written.
    bool cut_first = chunk->input.size() >= chunk_bytes_;
    for (;;) {
      bool at_end = false;
      const bool read_first = !cut_first;
      cut_first = false;
      if (read_first) {
        if (const PassResult r = fill(*chunk, at_end); r != PassResult::kGoOn) return stop_with(r, chunk);
        if (at_end) return finish(chunk);
      }
      const std::size_t cut = last_entry_start(chunk->input.view(), layout_);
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
      if (const PassResult r = job_.take_free(next); r != PassResult::kGoOn) return r;
      next->input.assign(chunk->input.view().substr(cut));
      chunk->input.truncate(cut);
      submit(chunk, false);
      chunk = next;
      cut_first = chunk->input.size() >= chunk_bytes_;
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
      if (const PassResult r = job_.writer_failure(); r != PassResult::kGoOn) return r;
      io_.output.start_due_writeback();
      std::size_t got = 0;
      switch (io_.input.read_into(chunk.input.end(), target - chunk.input.size(), got)) {
        case LineReader::Result::kLine:
          chunk.input.commit(got);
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
    chunk->counts.attempt_without_line();  // the attempt that met the end
    chunk->last = true;
    if (continuing_) {
      // The end of a run this thread was cleaning: it cleans the rest too.
      chunk->first = first_pending_;
      chunk->continues = rest_continues_;
      clean_chunk(*chunk, job_.own_pass(), job_.cancel_token());
    }
    submit(chunk, continuing_);
    return job_.finish();
  }

  /// Ends the pass early with `r`: a break at once; a failed read once what
  /// was read whole before it is cleaned and written, so that a chunk that
  /// fails there ends the run as it would have without threads; the writer's
  /// own failure when it stopped the reading.
  PassResult stop_with(PassResult r, Chunk* chunk) {
    if (const PassResult failed = job_.writer_failure(); failed != PassResult::kGoOn) return failed;
    if (r != PassResult::kReadError) {
      job_.stop_writer();
      return r;
    }
    chunk->input.truncate(continuing_ ? 0 : whole_lines_length(chunk->input.view()));
    if (chunk->input.size() > 0) {
      submit(chunk, false);
      Chunk* marker = nullptr;
      if (const PassResult taken = job_.take_free(marker); taken != PassResult::kGoOn) return taken;
      chunk = marker;
    }
    chunk->result = PassResult::kReadError;
    submit(chunk, true);
    return job_.finish();
  }

  /// Hands a chunk on, marking the one that holds the line that ended the
  /// header.
  void submit(Chunk* chunk, bool cleaned) {
    chunk->first = first_pending_;
    first_pending_ = false;
    job_.submit(chunk, cleaned);
  }

  /// Cleans the first `length` bytes of `chunk`, whole lines, on this
  /// thread with its own state, which carries over from one call to the
  /// next: a run of lines without an entry line, too long for a chunk, whose
  /// entry state no worker could know. With `ends_run` the entry is completed
  /// after them, as its next entry line would, and chunks go on from there.
  /// The cleaned lines go on to the writer in their turn; the bytes after
  /// them stay in `chunk`, which is handed on and replaced.
  PassResult clean_here(Chunk*& chunk, std::size_t length, bool ends_run) {
    Chunk* rest = nullptr;
    if (const PassResult r = job_.take_free(rest); r != PassResult::kGoOn) return r;
    rest->input.assign(chunk->input.view().substr(length));
    // Whole lines end in a line feed or are an open piece of a longer line,
    // which the first line of the rest then continues.
    const bool rest_continues = chunk->input.view()[length - 1] != '\n';
    chunk->input.truncate(length);
    BodyPass& pass = job_.own_pass();
    PassResult r = PassResult::kGoOn;
    try {
      r = clean_lines(chunk->input.view(), first_pending_, rest_continues_, pass, chunk->output, chunk->counts,
                      job_.cancel_token());
      if (r == PassResult::kGoOn && ends_run) r = pass.complete_entry(chunk->output, chunk->counts);
    } catch (const std::bad_alloc&) {
      r = PassResult::kNoBufferMemory;
    }
    chunk->result = r;
    submit(chunk, true);
    chunk = rest;
    continuing_ = !ends_run;
    rest_continues_ = rest_continues;
    return PassResult::kGoOn;
  }

  PassContext& io_;
  const ListingLayout& layout_;  ///< where the chunks may be cut: before an entry line of these columns
  const std::size_t chunk_bytes_;
  const std::size_t longest_chunk_;
  ChunkJob& job_;
  bool first_pending_ = true;    ///< the line that ended the header is still to be cleaned
  bool continuing_ = false;      ///< this thread is cleaning a run no chunk could hold
  bool rest_continues_ = false;  ///< the bytes it cleans next begin with a later piece of a long line
};

}  // namespace

PassResult parallel_body_pass(ChunkJob& job, PassContext& io, const ListingLayout& layout,
                              std::string_view first_line) {
  ParallelPass pass(job, io, layout);
  return pass.run(first_line);
}

}  // namespace vork
