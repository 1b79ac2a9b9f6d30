#include "listing/process_listing.h"

#include <memory>
#include <string_view>

#include "layout/listing_layout.h"
#include "listing/body_pass.h"
#include "listing/parallel_pass.h"
#include "listing/pass_steps.h"
#include "listing/pipeline_start.h"
#include "output/listing_writer.h"

namespace vork {

namespace {

/// Copies the header: every line before the first one that ends it in
/// `layout`; a later piece of a long line goes with the line it
/// continues and never ends the header. Returns that line, or why there is
/// none (kEnd: the input ended).
NextLine copy_header(PassContext& io, ListingWriter& writer, const ListingLayout& layout, PassCounts& counts) {
  for (;;) {
    const NextLine line = next_line(io.input, counts, ReadBy::kHeaderPass);
    if (line.result != PassResult::kGoOn) return line;
    if (!line.continues && ends_header(line.text, layout)) return line;
    writer.header_line(line.text, io.output, counts);
    if (const PassResult r = break_or_write_error(io.output); r != PassResult::kGoOn) return {r, {}};
  }
}

/// The lines of the single-threaded body pass, from `line` on, in the
/// columns take_line_in<kPcboard> reads: kEnd once the input is exhausted.
template <bool kPcboard>
PassResult single_body_pass_in(BodyPass& pass, PassContext& io, const RunOptions& options, PassCounts& counts,
                               NextLine line) {
  while (line.result == PassResult::kGoOn) {
    if (!options.quiet) io.progress.update_progress(counts.bytes_read);
    if (const PassResult r = pass.take_line_in<kPcboard>(line.text, line.continues, io.output, counts);
        r != PassResult::kGoOn) {
      return r;
    }
    if (const PassResult r = break_or_write_error(io.output); r != PassResult::kGoOn) return r;
    line = next_line(io.input, counts, ReadBy::kBodyPass);
    if (line.result != PassResult::kGoOn && line.result != PassResult::kEnd) return line.result;
  }
  return PassResult::kEnd;
}

/// The single-threaded body pass: every line in turn, from `line` on. kEnd
/// once the input is exhausted and everything is written.
PassResult single_body_pass(PassContext& io, const RunOptions& options, PassCounts& counts, NextLine line) {
  BodyPass pass(options, io.list);
  const PassResult lines = pass.in_pcboard_columns() ? single_body_pass_in<true>(pass, io, options, counts, line)
                                                     : single_body_pass_in<false>(pass, io, options, counts, line);
  if (lines != PassResult::kEnd) return lines;
  if (const PassResult r = pass.finish_input(io.output, counts); r != PassResult::kGoOn) return r;
  if (const PassResult r = break_or_write_error(io.output); r != PassResult::kGoOn) return r;
  return PassResult::kEnd;
}

/// The body pass from `first` on: on the threads asked for, or on as many
/// as memory allows, or on this one alone. kEnd once everything is written.
PassResult body_pass(PassContext& io, const RunOptions& options, PassCounts& counts, NextLine first) {
  if (first.result == PassResult::kGoOn && io.parallelism.threads > 1) {
    if (const std::unique_ptr<ChunkJob> job = start_chunk_job(io, options, counts)) {
      return parallel_body_pass(*job, io, options.layout, first.text);
    }
  }
  return single_body_pass(io, options, counts, first);
}

}  // namespace

PassResult process_listing(PassContext& io, const RunOptions& options, PassCounts& counts) {
  // The run's own sink begins and ends the output, once, and writes the
  // header; the body pass writes with sinks of its own.
  ListingWriter run(options.format, options.layout);
  run.begin_output(io.output);
  const NextLine first = copy_header(io, run, options.layout, counts);
  if (first.result != PassResult::kGoOn && first.result != PassResult::kEnd) return first.result;
  const PassResult body = body_pass(io, options, counts, first);
  if (body != PassResult::kEnd) return body;
  run.end_output(io.output);
  return PassResult::kEnd;
}

}  // namespace vork
