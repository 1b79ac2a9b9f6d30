#ifndef VORK_PLATFORM_OUTPUT_FILE_H_
#define VORK_PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/output_buffer.h"
#include "platform/stop_token.h"

namespace vork {

/// The output listing: writes go through one large buffer to `files`, and
/// the first failure of write(2) or close(2) is remembered rather than lost.
/// A write that would block waits until the output takes bytes or `stop`
/// asks to give up.
class OutputFile final : public OutputBuffer {
 public:
  /// The bytes the buffer holds: output is written in blocks of this size.
  static constexpr std::size_t kBufferSize = 1 << 18;

  /// Takes the buffer, with no file yet: a run allocates it before it
  /// creates its output. Throws std::bad_alloc.
  OutputFile(FileSystem& files, const StopToken& stop);

  /// Takes the buffer and starts writing to `fd` at once.
  OutputFile(FileDescriptor fd, FileSystem& files, const StopToken& stop) : OutputFile(files, stop) {
    open(std::move(fd));
  }

  /// Starts writing to `fd`, which it owns from now on.
  void open(FileDescriptor fd);

  /// Writes out what is buffered; false once anything failed.
  bool flush();

  /// Flushes and closes; false once anything failed.
  bool close();

  /// Closes without writing out the buffer (the file is to be deleted).
  void discard();

  /// The errno of the first write(2) or close(2) that failed; 0 when none
  /// did, or when only a break or a stop cut a write short.
  int error() const { return error_; }

  /// The bytes written to the file so far.
  std::int64_t bytes_written() const { return written_; }

 private:
  /// Writes out the buffer, then takes `bytes`: into the buffer when they
  /// fit there, else straight to the file.
  void overflow(std::string_view bytes) override;
  /// Writes out `size` bytes unbuffered; false once anything failed.
  bool write_through(const char* data, std::size_t size);

  FileSystem& files_;
  const StopToken& stop_;
  FileDescriptor fd_;
  std::unique_ptr<char[]> buffer_;
  int error_ = 0;
  std::int64_t written_ = 0;
};

}  // namespace vork

#endif  // VORK_PLATFORM_OUTPUT_FILE_H_
