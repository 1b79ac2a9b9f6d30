#ifndef VORK_PLATFORM_LINE_READER_H_
#define VORK_PLATFORM_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/file_system.h"
#include "platform/stop_token.h"

namespace vork {

/// Reads a file in large blocks and hands it out line by line, without
/// copying: each line is a view into the reader's buffer, valid until the
/// next call.
class LineReader {
 public:
  /// The longest line handed out whole, its line feed counted. A longer line
  /// arrives in pieces of this size, the last one holding its line feed;
  /// every piece after the first is marked as continuing the line.
  static constexpr std::size_t kMaxLine = 65536;

  /// What one read produced.
  enum class Result { kLine, kEnd, kError, kInterrupted };

  /// One read: the line when `result` is kLine.
  struct Line {
    Result result;
    std::string_view text;
    /// The text is a later piece of a line longer than kMaxLine: it goes on
    /// the line the piece before began, and starts no line of its own.
    bool continues = false;
  };

  /// The length of the first line of `bytes`, which hold whole lines as a
  /// reader handed them out: up to its line feed, at most kMaxLine.
  static std::size_t first_line_length(std::string_view bytes) {
    const std::size_t window = bytes.size() < kMaxLine ? bytes.size() : kMaxLine;
    if (const void* lf = window > 0 ? std::memchr(bytes.data(), '\n', window) : nullptr) {
      return static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    }
    return window;
  }

  /// Where a line ends, the one rule the reader and whoever cuts its input
  /// elsewhere follow: the length of the first line of `bytes` once it is
  /// whole (its line feed is in, or it fills a piece of kMaxLine), else 0:
  /// the line waits for more bytes, or for the end of the input.
  static std::size_t whole_line_length(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const std::size_t n = first_line_length(bytes);
    return bytes[n - 1] == '\n' || n == kMaxLine ? n : 0;
  }

  /// True when the bytes left after the last whole line, at the end of the
  /// input, are the end of the file rather than a last line: exactly the DOS
  /// end-of-file byte 0x1A.
  static bool is_end_of_file_mark(std::string_view final_fragment) { return final_fragment == "\x1a"; }

  /// True when `line`, as a reader handed it out, is a piece of a longer
  /// line that the next line handed out continues: kMaxLine bytes and no
  /// line feed at their end.
  static bool is_open_piece(std::string_view line) { return line.size() == kMaxLine && line.back() != '\n'; }

  /// Reads from `fd` through `files`; `fd` stays owned by the caller. A
  /// read that would block waits until `fd` has bytes or `stop` asks to
  /// give up. Takes its buffer at once: throws std::bad_alloc.
  LineReader(int fd, FileSystem& files, const StopToken& stop);

  /// The next line, every byte up to and including its line feed. A final
  /// line without a line feed is a line too, except the end-of-file mark
  /// (is_end_of_file_mark), which counts as the end.
  /// kInterrupted: a break or a stop came while the read was blocked.
  Line read_line() {
    if (const std::size_t length = buffered_line_length(); length > 0) return hand_out(length);
    return read_line_on();
  }

  /// Reads ahead once more, handing nothing out, when fewer than `size`
  /// bytes wait and the input has not ended (a failed or interrupted read
  /// ends the look, and the next read meets it again). The bytes waiting,
  /// which the next reads hand out as ever; `whole` tells whether they reach
  /// the end of the input. Throws std::bad_alloc.
  std::string_view look_ahead(std::size_t size, bool& whole);

  /// Hands out every byte read but not yet handed out as lines, at once.
  std::string_view take_buffered();

  /// Reads up to `size` more bytes of the file straight into `data`, past
  /// what the reader holds: kLine with their count in `got`, kEnd at the end
  /// of the file, or why not.
  Result read_into(char* data, std::size_t size, std::size_t& got);

  /// The errno of the read that ended in kError or kInterrupted; 0 before.
  int error() const { return error_; }

 private:
  /// Makes room for `size` bytes waiting at once, the look ahead. Throws
  /// std::bad_alloc.
  void reserve(std::size_t size);

  /// Reads more bytes behind those not yet handed out.
  Result refill();

  /// The length of the whole line that begins the bytes not yet handed out
  /// (see whole_line_length), or 0 when it is not all read yet.
  std::size_t buffered_line_length() const {
    return whole_line_length(std::string_view(buffer_.get() + begin_, end_ - begin_));
  }

  /// Hands out the first `length` bytes not yet handed out as a line.
  Line hand_out(std::size_t length) {
    const char* start = buffer_.get() + begin_;
    begin_ += length;
    // A piece without its line feed is open: the next line continues it.
    const bool continues = in_long_line_;
    in_long_line_ = start[length - 1] != '\n';
    return {Result::kLine, std::string_view(start, length), continues};
  }

  /// read_line once the bytes buffered hold no whole line: reads on until
  /// they do or the input ends.
  Line read_line_on();

  int fd_;
  bool regular_;  // a regular file, whose reads never block
  FileSystem& files_;
  const StopToken& stop_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;   // bytes buffer_ holds
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool at_end_ = false;
  int error_ = 0;
  bool in_long_line_ = false;  // the last line handed out was an open piece
};

}  // namespace vork

#endif  // VORK_PLATFORM_LINE_READER_H_
