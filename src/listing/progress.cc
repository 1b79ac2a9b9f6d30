#include "listing/progress.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/job_control.h"

namespace vork {

int Progress::format(std::int64_t bytes_read, std::int64_t old_size, char (&text)[16]) {
  double p = old_size > 0 ? static_cast<double>(bytes_read) * 100.0 / static_cast<double>(old_size) : 0.0;
  return std::snprintf(text, sizeof text, "%05.2f%%", p);
}

void Progress::redraw(std::int64_t bytes_read) {
  char text[16];
  int n = format(bytes_read, old_size_, text);
  if (std::strcmp(text, shown_) != 0) {
    console_.write("\b\b\b\b\b\b");
    console_.write(std::string_view(text, static_cast<std::size_t>(n)));
    console_.flush();
    std::memcpy(shown_, text, sizeof text);
    note_percentage(std::string_view(text, static_cast<std::size_t>(n)));  // what a continue draws again
  }
  if (old_size_ <= 0) {
    next_check_ = INT64_MAX;
    return;
  }
  // The display next changes once the value reaches the next half hundredth.
  // Check a little early, so rounding in the estimate never skips a change.
  double hundredths = std::floor(static_cast<double>(bytes_read) * 10000.0 / static_cast<double>(old_size_) + 0.5);
  double next = (hundredths + 0.5) * static_cast<double>(old_size_) / 10000.0;
  next_check_ = static_cast<std::int64_t>(next) - 1;
  if (next_check_ <= bytes_read) next_check_ = bytes_read + 1;
}

}  // namespace vork
