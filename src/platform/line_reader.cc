#include "platform/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/break_key.h"

namespace vork {

namespace {

/// Room for whole lines of the longest length plus a large block behind them.
constexpr std::size_t kBufferSize = 1 << 18;

}  // namespace

LineReader::LineReader(int fd, std::int64_t fail_after)
    : fd_(fd), fail_after_(fail_after), buffer_(new char[kBufferSize]) {}

LineReader::Result LineReader::refill() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    if (fail_after_ >= 0 && total_read_ >= fail_after_) {
      errno = EIO;
      return Result::kError;
    }
    ssize_t n = ::read(fd_, buffer_.get() + end_, kBufferSize - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      total_read_ += n;
      return Result::kLine;
    }
    if (n == 0) {
      at_end_ = true;
      return Result::kEnd;
    }
    if (errno != EINTR) return Result::kError;
    if (break_requested()) return Result::kInterrupted;
  }
}

LineReader::Result LineReader::read_line(std::string_view& line) {
  for (;;) {
    const char* start = buffer_.get() + begin_;
    std::size_t available = end_ - begin_;
    std::size_t window = available < kMaxLine ? available : kMaxLine;
    if (const void* lf = std::memchr(start, '\n', window)) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1;
      line = std::string_view(start, length);
      begin_ += length;
      return Result::kLine;
    }
    if (available >= kMaxLine) {
      line = std::string_view(start, kMaxLine);
      begin_ += kMaxLine;
      return Result::kLine;
    }
    if (at_end_) {
      begin_ = end_;
      if (available == 0 || (available == 1 && start[0] == '\x1a')) return Result::kEnd;
      line = std::string_view(start, available);
      return Result::kLine;
    }
    Result r = refill();
    if (r == Result::kError || r == Result::kInterrupted) return r;
  }
}

}  // namespace vork
