#ifndef VORK_PLATFORM_OUTPUT_FILE_H_
#define VORK_PLATFORM_OUTPUT_FILE_H_

#include <atomic>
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

  /// To a regular file, the system is asked to start writing the bytes out
  /// to the disk each time this many more were written.
  static constexpr std::int64_t kWritebackBytes = std::int64_t{8} << 20;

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

  /// Any thread. With `elsewhere`, the writes no longer start the writing
  /// out to the disk themselves: one other thread does, by calling
  /// start_due_writeback() now and then, so that the thread that writes
  /// only writes. Without, the writes start it again.
  void start_writeback_elsewhere(bool elsewhere) { writeback_elsewhere_.store(elsewhere, std::memory_order_relaxed); }

  /// The one thread that start_writeback_elsewhere() handed the writing out
  /// to: starts it when kWritebackBytes more were written since this thread
  /// last did. Only a hint, as when the writes start it.
  void start_due_writeback();

 private:
  /// Fills the buffer with the first of `bytes` and writes it out, writes
  /// whole buffers of the rest straight to the file, and keeps what is left
  /// in the buffer.
  void overflow(std::string_view bytes) override;
  /// Writes out `size` bytes unbuffered; false once anything failed.
  bool write_through(const char* data, std::size_t size);
  /// Asks the system to start writing what the file holds out to the disk,
  /// without waiting for it: the disk then works while the run goes on, and
  /// the new file is not left to be written out all at once when it takes
  /// the place of the previous output. Only a hint: it changes no byte.
  void start_writeback();

  FileSystem& files_;
  const StopToken& stop_;
  FileDescriptor fd_;
  std::unique_ptr<char[]> buffer_;
  int error_ = 0;
  std::int64_t written_ = 0;
  bool regular_ = false;           ///< the file is a regular file, whose writing out can be started
  std::int64_t written_back_ = 0;  ///< written_ when writing out was last started
  /// written_, for the thread that starts the writing out elsewhere.
  std::atomic<std::int64_t> written_shared_{0};
  /// written_shared_ when that thread last started the writing out; its own.
  std::int64_t written_back_elsewhere_ = 0;
  std::atomic<bool> writeback_elsewhere_{false};  ///< another thread starts the writing out
};

}  // namespace vork

#endif  // VORK_PLATFORM_OUTPUT_FILE_H_
