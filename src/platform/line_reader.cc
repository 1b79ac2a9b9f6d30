/*
 * Fills one buffer from a descriptor and hands out views into it. The bytes from begin_ to end_
 * are still owed to the caller: each refill appends at end_, each line handed out moves begin_.
 * Refilling or growing may move those bytes, so earlier views die. Once a read returns 0, at_end_
 * stops further reads.
 */
#include "platform/line_reader.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file.h"
#include "platform/wait_ready.h"

namespace vork {

namespace {

/// Room for whole lines of the longest length plus a large block behind them.
constexpr std::size_t kBufferSize = 1 << 18;

}  // namespace

LineReader::LineReader(int fd, FileSystem& files, const StopToken& stop)
    : fd_(fd),
      regular_(is_regular_file(fd)),
      files_(files),
      stop_(stop),
      buffer_(new char[kBufferSize]),
      capacity_(kBufferSize) {}

LineReader::Result LineReader::refill() {
  // Sliding the rest to the front keeps the read's size above zero, since a zero-byte read would
  // pass for the end. A partial line holds at most 65535 bytes, leaving 196609 of 262144 free.
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  std::size_t got = 0;
  const Result r = read_into(buffer_.get() + end_, capacity_ - end_, got);
  end_ += got;
  return r;
}

LineReader::Result LineReader::read_into(char* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (at_end_) return Result::kEnd;
  for (;;) {
    // A regular file never blocks; anything else is read once it has bytes.
    if (!regular_ && !wait_ready(fd_, POLLIN, stop_)) {
      error_ = EINTR;
      return Result::kInterrupted;
    }
    const long n = files_.read(fd_, data, size);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return Result::kLine;
    }
    if (n == 0) {
      at_end_ = true;
      return Result::kEnd;
    }
    if (errno != EINTR) {
      error_ = errno;
      return Result::kError;
    }
    // A signal without a stop request only repeats the loop.
    if (stop_.stop_requested()) {
      error_ = EINTR;
      return Result::kInterrupted;
    }
  }
}

void LineReader::reserve(std::size_t size) {
  if (size > capacity_) {
    std::unique_ptr<char[]> bigger(new char[size]);
    std::memcpy(bigger.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    buffer_ = std::move(bigger);
    capacity_ = size;
  }
}

std::string_view LineReader::look_ahead(std::size_t size, bool& whole) {
  reserve(size);
  // One refill at most, so a pipe may still yield fewer than `size` bytes with `whole` false.
  if (end_ - begin_ < size) refill();
  whole = at_end_;
  return std::string_view(buffer_.get() + begin_, end_ - begin_);
}

std::string_view LineReader::take_buffered() {
  const std::string_view bytes(buffer_.get() + begin_, end_ - begin_);
  begin_ = end_;
  return bytes;
}

LineReader::Line LineReader::read_line_on() {
  for (;;) {
    if (at_end_) {
      const std::string_view rest(buffer_.get() + begin_, end_ - begin_);
      begin_ = end_;
      if (rest.empty() || is_end_of_file_mark(rest)) return {Result::kEnd, {}};
      const bool continues = in_long_line_;
      in_long_line_ = false;
      return {Result::kLine, rest, continues};
    }
    const Result r = refill();
    if (r == Result::kError || r == Result::kInterrupted) return {r, {}};
    // At the end of the input this finds 0, and the next turn hands out the fragment.
    if (const std::size_t length = buffered_line_length(); length > 0) return hand_out(length);
  }
}

}  // namespace vork
