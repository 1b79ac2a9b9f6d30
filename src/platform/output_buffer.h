#ifndef VORK_PLATFORM_OUTPUT_BUFFER_H_
#define VORK_PLATFORM_OUTPUT_BUFFER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace vork {

/// Where the body pass writes: bytes appended to a buffer in memory, handed
/// on when it is full. The output file and a chunk of the parallel pass are
/// the two kinds; a write that fits costs a copy and no call.
class OutputBuffer {
 public:
  virtual ~OutputBuffer() = default;

  /// Appends `bytes`.
  void write(std::string_view bytes) {
    if (bytes.empty()) return;  // memcpy may not be handed the null data of an empty view
    if (bytes.size() <= capacity_ - used_) {
      copy(bytes.data(), bytes.size(), data_ + used_);
      used_ += bytes.size();
    } else {
      overflow(bytes);
    }
  }

  /// True once writing failed for good: a write or close of the file, or the
  /// break key cutting a write short.
  bool failed() const { return failed_; }

 protected:
  /// Copies `n` bytes, at least one, from `from` to `to`: the 16 to 64 bytes
  /// of a prefix or a line's text as two copies of a fixed length that
  /// overlap, no call; others by memcpy.
  static void copy(const char* from, std::size_t n, char* to) {
    if (n >= 16 && n <= 32) {
      std::memcpy(to, from, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n > 32 && n <= 64) {
      std::memcpy(to, from, 32);
      std::memcpy(to + n - 32, from + n - 32, 32);
    } else {
      std::memcpy(to, from, n);
    }
  }

  /// Takes `bytes`, which do not fit in the room left.
  virtual void overflow(std::string_view bytes) = 0;

  char* data_ = nullptr;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  bool failed_ = false;
};

/// A chunk's output, held in memory until it is written in its turn. It
/// grows as needed and keeps its room for the next chunk.
class MemoryOutput final : public OutputBuffer {
 public:
  /// The bytes written so far.
  std::string_view bytes() const { return {data_, used_}; }

  /// Forgets the bytes, keeping the room.
  void clear() { used_ = 0; }

  /// Makes room for `size` bytes in all. Throws std::bad_alloc.
  void reserve(std::size_t size);

 private:
  /// Grows the buffer to take `bytes`. Throws std::bad_alloc.
  void overflow(std::string_view bytes) override;

  std::unique_ptr<char[]> storage_;
};

}  // namespace vork

#endif  // VORK_PLATFORM_OUTPUT_BUFFER_H_
