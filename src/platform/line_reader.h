#ifndef VORK_PLATFORM_LINE_READER_H_
#define VORK_PLATFORM_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vork {

/// Reads a file in large blocks and hands it out line by line, without
/// copying: each line is a view into the reader's buffer, valid until the
/// next call.
class LineReader {
 public:
  /// The longest line handed out whole, its line feed counted. A longer line
  /// arrives in pieces of this size, each handled as a line of its own.
  static constexpr std::size_t kMaxLine = 65536;

  /// What one read produced.
  enum class Result { kLine, kEnd, kError, kInterrupted };

  /// Reads from `fd`, which stays owned by the caller. Reads fail with an
  /// error once `fail_after` bytes have been read, when it is 0 or more (a seam).
  explicit LineReader(int fd, std::int64_t fail_after = -1);

  /// The next line, every byte up to and including its line feed. A final
  /// line without a line feed is a line too, except a final fragment that is
  /// exactly the DOS end-of-file byte 0x1A, which counts as the end.
  /// kInterrupted: the break key was pressed while the read was blocked.
  Result read_line(std::string_view& line);

 private:
  /// Reads more bytes behind those not yet handed out; false at the end.
  Result refill();

  int fd_;
  std::int64_t fail_after_;
  std::int64_t total_read_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool at_end_ = false;
};

}  // namespace vork

#endif  // VORK_PLATFORM_LINE_READER_H_
