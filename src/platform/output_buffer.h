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
      copy_bytes(data_ + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      overflow(bytes);
    }
  }

  /// Appends `lead` and `text`, either perhaps empty, and `end`, not
  /// empty: a line written whole, its room tested once for all three.
  /// Inline, so that the lengths known where it is called fold into it.
  [[gnu::always_inline]] void write_line(std::string_view lead, std::string_view text, std::string_view end) {
    if (lead.size() + text.size() + end.size() > capacity_ - used_) {
      write(lead);
      write(text);
      write(end);
      return;
    }
    char* to = data_ + used_;
    if (!lead.empty()) copy_bytes(to, lead.data(), lead.size());
    to += lead.size();
    if (!text.empty()) copy_bytes(to, text.data(), text.size());
    std::memcpy(to + text.size(), end.data(), end.size());  // a line end of a length known where it is called
    used_ += lead.size() + text.size() + end.size();
  }

  /// Copies `n` bytes (at least one) to `to` from `from`, which do not
  /// overlap. Most writes are a line's piece of a few dozen bytes: those
  /// are copied inline, as two to four blocks that overlap in the middle,
  /// where a library call would cost more than the copy.
  static void copy_bytes(char* to, const char* from, std::size_t n) {
    if (n > 64) {
      std::memcpy(to, from, n);
    } else if (n >= 16) {
      const std::size_t half = n >= 32 ? 32 : 16;
      copy_block<16>(to, from);
      copy_block<16>(to + n - 16, from + n - 16);
      if (half == 32) {
        copy_block<16>(to + 16, from + 16);
        copy_block<16>(to + n - 32, from + n - 32);
      }
    } else if (n >= 8) {
      copy_block<8>(to, from);
      copy_block<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
      copy_block<4>(to, from);
      copy_block<4>(to + n - 4, from + n - 4);
    } else {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  /// Copies `N` bytes through a register: a load of all, then a store.
  template <std::size_t N>
  static void copy_block(char* to, const char* from) {
    char block[N];
    std::memcpy(block, from, N);
    std::memcpy(to, block, N);
  }

  /// True once writing failed for good: a write or close of the file, or the
  /// break key cutting a write short.
  bool failed() const { return failed_; }

 protected:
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
