/*
 * Grows the in-memory output by copying its bytes to a larger array, which invalidates earlier
 * views from bytes().
 */
#include "platform/output_buffer.h"

#include <algorithm>

namespace vork {

void MemoryOutput::reserve(std::size_t size) {
  if (size <= capacity_) return;
  auto grown = std::make_unique_for_overwrite<char[]>(size);
  if (used_ > 0) std::memcpy(grown.get(), data_, used_);
  storage_ = std::move(grown);
  data_ = storage_.get();
  capacity_ = size;
}

void MemoryOutput::overflow(std::string_view bytes) {
  // With capacity 8, 4 used and 70 more: max(16, 74) = 74.
  reserve(std::max(capacity_ * 2, used_ + bytes.size()));
  std::memcpy(data_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

}  // namespace vork
