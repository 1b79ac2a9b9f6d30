#ifndef VORK_LISTING_PROGRESS_H_
#define VORK_LISTING_PROGRESS_H_

#include <cstdint>

#include "platform/console.h"

namespace vork {

/// The running percentage of the status line. It is drawn only on a
/// terminal, and only when its six characters change, so a line costs a
/// comparison and no system call.
class Progress {
 public:
  /// A display of `bytes_read` against `old_size`; `enabled` is false in quiet
  /// mode and off a terminal.
  Progress(Console& console, std::int64_t old_size, bool enabled)
      : console_(console), old_size_(old_size), enabled_(enabled) {}

  /// Rewrites the percentage for the input consumed so far.
  void update_progress(std::int64_t bytes_read) {
    if (enabled_ && bytes_read >= next_check_) redraw(bytes_read);
  }

  /// The six characters for `bytes_read`, as "%05.2f%%" writes them; 00.00%
  /// for an input of length 0.
  static int format(std::int64_t bytes_read, std::int64_t old_size, char (&text)[16]);

 private:
  void redraw(std::int64_t bytes_read);

  Console& console_;
  std::int64_t old_size_;
  bool enabled_;
  std::int64_t next_check_ = 0;
  char shown_[16] = "00.00%";
};

}  // namespace vork

#endif  // VORK_LISTING_PROGRESS_H_
