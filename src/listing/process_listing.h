#ifndef VORK_LISTING_PROCESS_LISTING_H_
#define VORK_LISTING_PROCESS_LISTING_H_

#include <string_view>

#include "driver/run_options.h"
#include "listing/process_state.h"
#include "listing/progress.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"
#include "platform/seams.h"

namespace vork {

struct DizList;

/// How the pass over the listing ended.
enum class ProcessResult {
  kDone,             ///< the input is exhausted and everything is written
  kBreak,            ///< the break key was pressed
  kWriteError,       ///< writing the output failed
  kReadError,        ///< reading the input failed
  kNoBufferMemory,   ///< the word-wrap buffer could not be allocated
  kNoCopyMemory,     ///< the word-wrap writer's copy could not be allocated
};

/// Everything one pass over the listing works with.
struct ListingIo {
  LineReader& input;
  OutputFile& output;
  Progress& progress;
  DizList& list;
  const Seams& seams;
};

/// Copies the header: every line before the first one with date dashes.
/// Leaves that line in `line`; false in `have_line` when the input ended.
ProcessResult copy_header(ListingIo& io, RunStats& stats, std::string_view& line, bool& have_line);

/// The transition taken on every entry line: completes the previous entry,
/// decides whether this one is dropped, and writes its prefix.
ProcessResult begin_entry(std::string_view line, ProcessState& state, const RunOptions& options, ListingIo& io,
                          RunStats& stats);

/// The header pass, then the body pass over every line, until the input is
/// exhausted or the run cannot go on.
ProcessResult process_listing(ListingIo& io, const RunOptions& options, RunStats& stats);

}  // namespace vork

#endif  // VORK_LISTING_PROCESS_LISTING_H_
