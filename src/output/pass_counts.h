#ifndef VORK_OUTPUT_PASS_COUNTS_H_
#define VORK_OUTPUT_PASS_COUNTS_H_

#include <cstddef>
#include <cstdint>

namespace vork {

/// What a pass over the listing counts, and the one rule of how it counts:
/// every read attempt is a line read, the one that met the end included; a
/// line of the header, and the line that ended it, adds all its bytes to
/// `bytes_read`, every later line one byte less than it holds; every line
/// end written is a line written. The parallel pass counts each chunk apart
/// and adds the chunks up in input order. 64-bit, so that listings over
/// 2 GiB report true figures.
struct PassCounts {
  std::int64_t lines_read = 0;       ///< read attempts, the one that met the end included
  std::int64_t lines_written = 0;    ///< line ends written to the output
  std::int64_t files_kept = 0;       ///< entries whose prefix was written
  std::int64_t bytes_read = 0;       ///< input consumed, for the percentage
  std::int64_t entries_dropped = 0;  ///< entry lines dropped as nuked

  /// A line of `length` bytes read by the header pass: the header's lines and
  /// the line that ends it.
  void header_line_read(std::size_t length) {
    ++lines_read;
    bytes_read += static_cast<std::int64_t>(length);
  }

  /// A line of `length` bytes read after the line that ended the header.
  void body_line_read(std::size_t length) {
    ++lines_read;
    bytes_read += static_cast<std::int64_t>(length) - 1;
  }

  /// A read attempt that handed out no line: the end of the input, or a
  /// failed or interrupted read.
  void attempt_without_line() { ++lines_read; }

  /// A line end written to the output.
  void line_written() { ++lines_written; }

  /// An entry line dropped as nuked.
  void entry_dropped() { ++entries_dropped; }

  /// The entry lines the body held, kept or dropped.
  std::int64_t entry_lines() const { return files_kept + entries_dropped; }

  /// An entry whose prefix was written.
  void entry_kept() { ++files_kept; }

  /// Adds the counts of a later stretch of the same pass.
  PassCounts& operator+=(const PassCounts& later) {
    lines_read += later.lines_read;
    lines_written += later.lines_written;
    files_kept += later.files_kept;
    bytes_read += later.bytes_read;
    entries_dropped += later.entries_dropped;
    return *this;
  }

  friend bool operator==(const PassCounts&, const PassCounts&) = default;
};

}  // namespace vork

#endif  // VORK_OUTPUT_PASS_COUNTS_H_
