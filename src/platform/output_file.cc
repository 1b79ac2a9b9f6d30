#include "platform/output_file.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

#include "platform/wait_ready.h"

namespace vork {

OutputFile::OutputFile(FileSystem& files, const StopToken& stop)
    : files_(files), stop_(stop), buffer_(new char[kBufferSize]) {
  data_ = buffer_.get();
  capacity_ = kBufferSize;
}

void OutputFile::open(FileDescriptor fd) {
  fd_ = std::move(fd);
  used_ = 0;
  failed_ = false;
  error_ = 0;
  written_ = 0;
  regular_ = fd_.is_open() && is_regular_file(fd_.get());
  written_back_ = 0;
  written_shared_.store(0, std::memory_order_relaxed);
  written_back_elsewhere_ = 0;
}

void OutputFile::start_writeback() {
  // The whole file: the pages written out already are passed over, and the
  // offset a file handed over as standard output began at does not matter.
  // A failure changes nothing: writing out then happens later, as ever.
  (void)::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool OutputFile::write_through(const char* data, std::size_t size) {
  // A write blocked on a pipe that the break key interrupts returns what it
  // wrote so far, or EINTR: either way the run stops here, not at the next
  // blocking write.
  if (failed_) return false;
  while (size > 0) {
    // Waiting for room first lets a stop end a write to a pipe that is never read.
    long n = -1;
    if (wait_ready(fd_.get(), POLLOUT, stop_)) {
      n = files_.write(fd_.get(), data, size);
    } else {
      errno = EINTR;
    }
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      written_ += n;
      continue;
    }
    if (n < 0 && errno == EINTR && !stop_.stop_requested()) continue;
    // errno is the failed write's, unless a break or stop ended the writing.
    if (!stop_.stop_requested()) error_ = n < 0 ? errno : EIO;
    failed_ = true;
    return false;
  }
  written_shared_.store(written_, std::memory_order_relaxed);
  if (regular_ && written_ - written_back_ >= kWritebackBytes &&
      !writeback_elsewhere_.load(std::memory_order_relaxed)) {
    start_writeback();
    written_back_ = written_;
  }
  return true;
}

void OutputFile::start_due_writeback() {
  const std::int64_t written = written_shared_.load(std::memory_order_relaxed);
  if (!regular_ || written - written_back_elsewhere_ < kWritebackBytes) return;
  start_writeback();
  written_back_elsewhere_ = written;
}

void OutputFile::overflow(std::string_view bytes) {
  // The buffer is filled whole before it is written, and what is written
  // straight from `bytes` is whole buffers too: every write(2) then begins
  // at a multiple of kBufferSize into the output. For a new regular file the
  // system then takes its pages in blocks of that size, and the writing
  // costs less: 162 MB in pieces of 90-120 KB, the time of the system and
  // the program, median of 11 runs: 87-104 ms written from a buffer flushed
  // whenever the next piece did not fit, 71-85 ms with whole buffers. The
  // 200 MB benchmark listing, every switch, the default threads (15): 246
  // -> 207 ms (hyperfine, 21 runs each); a buffer of 1 MiB took no less.
  const std::size_t room = capacity_ - used_;
  std::memcpy(data_ + used_, bytes.data(), room);
  used_ = capacity_;
  bytes.remove_prefix(room);
  if (!flush()) return;
  if (const std::size_t whole = bytes.size() - bytes.size() % kBufferSize; whole > 0) {
    if (!write_through(bytes.data(), whole)) return;
    bytes.remove_prefix(whole);
  }
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  used_ = bytes.size();
}

bool OutputFile::flush() {
  if (used_ > 0) write_through(data_, used_);
  used_ = 0;
  return !failed_;
}

bool OutputFile::close() {
  if (!fd_.is_open()) return !failed_;
  flush();
  if (!fd_.close()) {
    if (error_ == 0) error_ = errno;
    failed_ = true;
  }
  return !failed_;
}

void OutputFile::discard() {
  used_ = 0;
  fd_.close();
}

}  // namespace vork
