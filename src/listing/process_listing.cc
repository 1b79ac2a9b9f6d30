#include "listing/process_listing.h"

#include <memory>
#include <string_view>

#include "listing/body_pass.h"
#include "listing/listing_layout.h"
#include "listing/listing_writer.h"
#include "listing/parallel_pass.h"
#include "listing/pass_steps.h"
#include "listing/pipeline_start.h"

namespace vork {

namespace {

/// Begins the output and copies the header: every line before the first
/// one with date dashes; a later piece of a long line goes with the line it
/// continues and never ends the header. Returns that line, or why there is
/// none (kEnd: the input ended).
NextLine copy_header(ListingIo& io, ListingWriter& writer, RunStats& stats) {
  writer.begin_output(io.output);
  for (;;) {
    const NextLine line = next_line(io.input, stats);
    if (line.result != PassResult::kGoOn) return line;
    stats.bytes_read += static_cast<std::int64_t>(line.text.size());
    if (!line.continues && has_date_dashes(line.text)) return line;
    writer.header_line(line.text, io.output);
    ++stats.lines_written;
    if (const PassResult r = interruption(io.output); r != PassResult::kGoOn) return {r, {}};
  }
}

/// The single-threaded body pass: every line in turn, from `line` on.
PassResult single_body_pass(ListingIo& io, const RunOptions& options, RunStats& stats, NextLine line) {
  BodyPass pass(options, io.list, io.edges);
  while (line.result == PassResult::kGoOn) {
    if (!options.quiet) io.progress.update_progress(stats.bytes_read);
    if (const PassResult r = pass.take_line(line.text, line.continues, io.output, stats); r != PassResult::kGoOn) return r;
    if (const PassResult r = interruption(io.output); r != PassResult::kGoOn) return r;
    line = next_line(io.input, stats);
    if (line.result == PassResult::kGoOn) {
      stats.bytes_read += static_cast<std::int64_t>(line.text.size()) - 1;
    } else if (line.result != PassResult::kEnd) {
      return line.result;
    }
  }
  if (const PassResult r = pass.finish_input(io.output, stats); r != PassResult::kGoOn) return r;
  return interruption(io.output);
}

/// The body pass from `first` on: on the threads asked for, or on as many
/// as memory allows, or on this one alone.
PassResult body_pass(ListingIo& io, const RunOptions& options, RunStats& stats, NextLine first) {
  if (first.result == PassResult::kGoOn && io.parallelism.threads > 1) {
    if (const std::unique_ptr<ChunkPipeline> pipeline = start_pipeline(io, options, stats)) {
      return parallel_body_pass(*pipeline, io, first.text);
    }
  }
  return single_body_pass(io, options, stats, first);
}

}  // namespace

PassResult process_listing(ListingIo& io, const RunOptions& options, RunStats& stats) {
  ListingWriter header(options.format);
  const NextLine first = copy_header(io, header, stats);
  if (first.result != PassResult::kGoOn && first.result != PassResult::kEnd) return first.result;
  const PassResult r = body_pass(io, options, stats, first);
  return r == PassResult::kGoOn ? PassResult::kEnd : r;
}

}  // namespace vork
