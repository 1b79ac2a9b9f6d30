#include "listing/process_listing.h"

#include "listing/description.h"
#include "listing/listing_layout.h"
#include "listing/word_wrap.h"
#include "platform/break_key.h"

namespace vork {

namespace {

/// Reads the next line, counting the attempt; kDone with `have_line` false
/// at the end of the input.
ProcessResult next_line(ListingIo& io, RunStats& stats, std::string_view& line, bool& have_line) {
  LineReader::Result r = io.input.read_line(line);
  ++stats.lines_read;
  have_line = r == LineReader::Result::kLine;
  switch (r) {
    case LineReader::Result::kError:
      return ProcessResult::kReadError;
    case LineReader::Result::kInterrupted:
      return ProcessResult::kBreak;
    default:
      return ProcessResult::kDone;
  }
}

/// Maps a word-wrap failure onto the pass's result.
ProcessResult from_wrap(WrapResult r) {
  switch (r) {
    case WrapResult::kNoBufferMemory:
      return ProcessResult::kNoBufferMemory;
    case WrapResult::kNoCopyMemory:
      return ProcessResult::kNoCopyMemory;
    case WrapResult::kOk:
      break;
  }
  return ProcessResult::kDone;
}

/// What stops the run between two lines: the break key or a failed write.
ProcessResult interruption(const ListingIo& io) {
  if (break_requested()) return ProcessResult::kBreak;
  if (io.output.failed()) return ProcessResult::kWriteError;
  return ProcessResult::kDone;
}

}  // namespace

ProcessResult copy_header(ListingIo& io, RunStats& stats, std::string_view& line, bool& have_line) {
  for (;;) {
    ProcessResult r = next_line(io, stats, line, have_line);
    if (r != ProcessResult::kDone || !have_line) return r;
    stats.bytes_read += static_cast<std::int64_t>(line.size());
    if (has_date_dashes(line)) return ProcessResult::kDone;
    io.output.write(line);
    ++stats.lines_written;
    if ((r = interruption(io)) != ProcessResult::kDone) return r;
  }
}

ProcessResult begin_entry(std::string_view line, ProcessState& state, const RunOptions& options, ListingIo& io,
                          RunStats& stats) {
  if (state.awaiting_description && !state.skipping) {
    io.output.write(kNoDescription);
    ++stats.lines_written;
  }
  if (options.wordwrap && state.wrap_pending) {
    ProcessResult r = from_wrap(flush_description(state, io.output, stats, io.seams));
    if (r != ProcessResult::kDone) return r;
  }
  state.skipping = options.nuked && is_nuked_entry(line);
  if (!state.skipping) {
    io.output.write(entry_prefix(line));
    ++stats.files_kept;
  }
  state.awaiting_description = true;
  return ProcessResult::kDone;
}

ProcessResult process_listing(ListingIo& io, const RunOptions& options, RunStats& stats) {
  std::string_view line;
  bool have_line = false;
  ProcessResult r = copy_header(io, stats, line, have_line);
  if (r != ProcessResult::kDone) return r;

  ProcessState state;
  state.description.reserve(LineReader::kMaxLine);
  while (have_line) {
    if (!options.quiet) io.progress.update_progress(stats.bytes_read);
    if (is_entry_line(line) && (r = begin_entry(line, state, options, io, stats)) != ProcessResult::kDone) return r;
    if (prepare_description(line, state, options, io.list)) {
      if (options.wordwrap) {
        r = from_wrap(accumulate_description(state.description, state, io.output, stats, io.seams));
        if (r != ProcessResult::kDone) return r;
      } else {
        write_description_line(state.description, state, io.output, stats);
      }
    }
    if ((r = interruption(io)) != ProcessResult::kDone) return r;
    if ((r = next_line(io, stats, line, have_line)) != ProcessResult::kDone) return r;
    if (have_line) stats.bytes_read += static_cast<std::int64_t>(line.size()) - 1;
  }
  if (options.wordwrap) {
    r = from_wrap(flush_description(state, io.output, stats, io.seams));
    if (r != ProcessResult::kDone) return r;
  }
  return interruption(io);
}

}  // namespace vork
