#ifndef VORK_LISTING_PASS_STEPS_H_
#define VORK_LISTING_PASS_STEPS_H_

#include <string_view>

#include "listing/pass_result.h"
#include "listing/run_options.h"
#include "output/pass_counts.h"
#include "platform/break_key.h"
#include "platform/line_reader.h"
#include "platform/output_file.h"

namespace vork {

/// One read of the pass: the line when `result` is kGoOn; kEnd once the
/// input is exhausted.
struct NextLine {
  PassResult result;
  std::string_view text;
  bool continues = false;  ///< a later piece of a line longer than the reader hands out whole
};

/// Which pass reads a line: the header pass (its lines and the line that
/// ends the header) or the body pass (every line after that).
enum class ReadBy { kHeaderPass, kBodyPass };

/// Reads the next line, counting the read as `by` counts it.
inline NextLine next_line(LineReader& input, PassCounts& counts, ReadBy by) {
  const LineReader::Line read = input.read_line();
  if (read.result != LineReader::Result::kLine) {
    counts.attempt_without_line();
  } else if (by == ReadBy::kHeaderPass) {
    counts.header_line_read(read.text.size());
  } else {
    counts.body_line_read(read.text.size());
  }
  switch (read.result) {
    case LineReader::Result::kLine:
      return {PassResult::kGoOn, read.text, read.continues};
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
inline PassResult break_or_write_error(const OutputFile& output) {
  if (break_requested()) return PassResult::kBreak;
  if (output.failed()) return PassResult::kWriteError;
  return PassResult::kGoOn;
}

}  // namespace vork

#endif  // VORK_LISTING_PASS_STEPS_H_
