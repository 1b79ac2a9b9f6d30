#include "platform/output_file.h"

#include <unistd.h>

#include <cerrno>

#include "platform/break_key.h"

namespace vork {

OutputFile::OutputFile(FileDescriptor fd) : fd_(std::move(fd)), buffer_(new char[kBufferSize]) {}

bool OutputFile::write_all(const char* data, std::size_t size) {
  while (size > 0 && !failed_) {
    // A write blocked on a pipe that the break key interrupts returns what it
    // wrote so far, or EINTR: either way the run stops here, not at the next
    // blocking write.
    if (break_requested()) {
      failed_ = true;
      break;
    }
    ssize_t n = ::write(fd_.get(), data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      failed_ = true;
    }
  }
  return !failed_;
}

void OutputFile::write_slow(std::string_view bytes) {
  if (!flush()) return;
  if (bytes.size() >= kBufferSize) {
    write_all(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

bool OutputFile::flush() {
  if (used_ > 0 && !failed_) write_all(buffer_.get(), used_);
  used_ = 0;
  return !failed_;
}

bool OutputFile::close() {
  if (!fd_.is_open()) return !failed_;
  flush();
  if (!fd_.close()) failed_ = true;
  return !failed_;
}

void OutputFile::discard() {
  used_ = 0;
  fd_.close();
}

}  // namespace vork
