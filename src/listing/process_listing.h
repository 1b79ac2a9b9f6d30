#ifndef VORK_LISTING_PROCESS_LISTING_H_
#define VORK_LISTING_PROCESS_LISTING_H_

#include "listing/pass_result.h"
#include "listing/progress.h"
#include "listing/run_options.h"
#include "platform/edges.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"

namespace vork {

struct DizList;

/// Everything one pass over the listing works with.
struct ListingIo {
  LineReader& input;
  OutputFile& output;
  Progress& progress;
  DizList& list;
  Edges& edges;  ///< the allocation hook of the word-wrap buffers
};

/// The header pass, then the body pass over every line, until the input is
/// exhausted (kEnd) or the run cannot go on. Throws std::bad_alloc when its
/// description buffer cannot be taken.
PassResult process_listing(ListingIo& io, const RunOptions& options, RunStats& stats);

}  // namespace vork

#endif  // VORK_LISTING_PROCESS_LISTING_H_
