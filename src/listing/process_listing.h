#ifndef VORK_LISTING_PROCESS_LISTING_H_
#define VORK_LISTING_PROCESS_LISTING_H_

#include <memory>

#include "listing/parallelism.h"
#include "listing/pass_counts.h"
#include "listing/pass_result.h"
#include "listing/progress.h"
#include "listing/run_options.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"

namespace vork {

class ChunkPipeline;
struct DizList;

/// Everything one pass over the listing works with.
struct ListingIo {
  LineReader& input;
  OutputFile& output;
  Progress& progress;
  const DizList& list;
  Parallelism parallelism;
};

/// The header pass, then the body pass over every line, until the input is
/// exhausted (kEnd) or the run cannot go on. With more than one thread the
/// body is cleaned in chunks on all of them, or on as many as memory allows,
/// and written in input order: the same bytes and counters as the single
/// pass, to which it falls back when not even two threads fit. Throws
/// std::bad_alloc when the single pass's own buffers cannot be taken.
PassResult process_listing(ListingIo& io, const RunOptions& options, PassCounts& counts);

/// The same, for a process that cleans one listing after another: the
/// threads and buffers of the parallel pass are kept in `pipeline` from one
/// call to the next. A pipeline there serves the pass when it has no more
/// threads than `io.parallelism` asks for and its chunks were made for
/// chunks as long; else one is started for the pass and kept there. A
/// pipeline started on fewer threads than asked for, memory being short,
/// stays so. Reading thread, with no other pass on `pipeline` at the time.
PassResult process_listing(ListingIo& io, const RunOptions& options, PassCounts& counts,
                           std::unique_ptr<ChunkPipeline>& pipeline);

}  // namespace vork

#endif  // VORK_LISTING_PROCESS_LISTING_H_
