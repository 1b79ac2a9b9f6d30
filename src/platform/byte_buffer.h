#ifndef VORK_PLATFORM_BYTE_BUFFER_H_
#define VORK_PLATFORM_BYTE_BUFFER_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace vork {

/// A growable run of bytes that a file is read straight into: unlike a
/// string it is not zero-filled when it grows.
class ByteBuffer {
 public:
  /// Makes room for `capacity` bytes in all. Throws std::bad_alloc.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  /// The bytes held.
  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  /// Where the next bytes go, and the room there.
  char* end() { return data_.get() + size_; }
  std::size_t room() const { return capacity_ - size_; }
  /// Takes the `n` bytes written at end() into the bytes held.
  void commit(std::size_t n) { size_ += n; }
  /// Replaces the bytes with `bytes`, which must not point into them.
  void assign(std::string_view bytes) {
    size_ = 0;
    append(bytes);
  }
  /// Appends `bytes`, making room as needed. Throws std::bad_alloc.
  void append(std::string_view bytes) {
    if (bytes.size() > room()) reserve(std::max(capacity_ * 2, size_ + bytes.size()));
    if (!bytes.empty()) std::memcpy(end(), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  /// Keeps the first `n` bytes.
  void truncate(std::size_t n) { size_ = n; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vork

#endif  // VORK_PLATFORM_BYTE_BUFFER_H_
