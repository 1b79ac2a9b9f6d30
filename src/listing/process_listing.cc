#include "listing/process_listing.h"

#include <string_view>

#include "listing/description.h"
#include "listing/listing_layout.h"
#include "listing/word_wrap.h"
#include "platform/break_key.h"

namespace vork {

namespace {

/// One read of the pass: the line when `result` is kGoOn; kEnd once the
/// input is exhausted.
struct NextLine {
  PassResult result;
  std::string_view text;
};

/// Reads the next line, counting the attempt.
NextLine next_line(ListingIo& io, RunStats& stats) {
  const LineReader::Line read = io.input.read_line();
  ++stats.lines_read;
  switch (read.result) {
    case LineReader::Result::kLine:
      return {PassResult::kGoOn, read.text};
    case LineReader::Result::kEnd:
      return {PassResult::kEnd, {}};
    case LineReader::Result::kError:
      return {PassResult::kReadError, {}};
    case LineReader::Result::kInterrupted:
      return {PassResult::kBreak, {}};
  }
  return {PassResult::kReadError, {}};
}

/// What stops the run between two lines: the break key or a failed write.
PassResult interruption(const ListingIo& io) {
  if (break_requested()) return PassResult::kBreak;
  if (io.output.failed()) return PassResult::kWriteError;
  return PassResult::kGoOn;
}

/// Copies the header: every line before the first one with date dashes.
/// Returns that line, or why there is none (kEnd: the input ended).
NextLine copy_header(ListingIo& io, RunStats& stats) {
  for (;;) {
    const NextLine line = next_line(io, stats);
    if (line.result != PassResult::kGoOn) return line;
    stats.bytes_read += static_cast<std::int64_t>(line.text.size());
    if (has_date_dashes(line.text)) return line;
    io.output.write(line.text);
    ++stats.lines_written;
    if (const PassResult r = interruption(io); r != PassResult::kGoOn) return {r, {}};
  }
}

/// The transition taken on every entry line: completes the previous entry,
/// decides whether this one is dropped, and writes its prefix.
PassResult begin_entry(std::string_view line, ProcessState& state, const RunOptions& options, ListingIo& io,
                       RunStats& stats) {
  if (state.awaiting_description && !state.skipping) {
    io.output.write(kNoDescription);
    ++stats.lines_written;
  }
  if (options.wordwrap && state.wrap_pending) {
    if (const PassResult r = flush_description(state, io.output, stats); r != PassResult::kGoOn) return r;
  }
  state.skipping = options.nuked && is_nuked_entry(line);
  if (!state.skipping) {
    io.output.write(entry_prefix(line));
    ++stats.files_kept;
  }
  state.awaiting_description = true;
  return PassResult::kGoOn;
}

/// One body line: the entry transition, the description pipeline, the output.
PassResult process_line(std::string_view line, ProcessState& state, const RunOptions& options, ListingIo& io,
                        RunStats& stats) {
  if (is_entry_line(line)) {
    if (const PassResult r = begin_entry(line, state, options, io, stats); r != PassResult::kGoOn) return r;
  }
  if (prepare_description(line, state, options, io.list)) {
    if (options.wordwrap) {
      if (const PassResult r = accumulate_description(state.description, state, io.output, stats);
          r != PassResult::kGoOn) {
        return r;
      }
    } else {
      write_description_line(state.description, state, io.output, stats);
    }
  }
  return interruption(io);
}

}  // namespace

PassResult process_listing(ListingIo& io, const RunOptions& options, RunStats& stats) {
  NextLine line = copy_header(io, stats);
  if (line.result != PassResult::kGoOn && line.result != PassResult::kEnd) return line.result;

  ProcessState state(io.edges);
  state.description.reserve(LineReader::kMaxLine);
  while (line.result == PassResult::kGoOn) {
    if (!options.quiet) io.progress.update_progress(stats.bytes_read);
    if (const PassResult r = process_line(line.text, state, options, io, stats); r != PassResult::kGoOn) return r;
    line = next_line(io, stats);
    if (line.result == PassResult::kGoOn) {
      stats.bytes_read += static_cast<std::int64_t>(line.text.size()) - 1;
    } else if (line.result != PassResult::kEnd) {
      return line.result;
    }
  }
  if (options.wordwrap) {
    if (const PassResult r = flush_description(state, io.output, stats); r != PassResult::kGoOn) return r;
  }
  const PassResult r = interruption(io);
  return r == PassResult::kGoOn ? PassResult::kEnd : r;
}

}  // namespace vork
