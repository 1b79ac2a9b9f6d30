#ifndef VORK_PLATFORM_WRITE_ALL_H_
#define VORK_PLATFORM_WRITE_ALL_H_

#include <cstddef>

namespace vork {

/// Writes all `size` bytes to `fd`, going on after a partial write and after
/// EINTR. False when a write failed.
bool write_all(int fd, const char* data, std::size_t size);

}  // namespace vork

#endif  // VORK_PLATFORM_WRITE_ALL_H_
