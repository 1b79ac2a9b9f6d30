#ifndef VORK_PLATFORM_WRITE_ALL_H_
#define VORK_PLATFORM_WRITE_ALL_H_

#include <cstddef>

namespace vork {

/// Writes all `size` bytes to `fd`, going on after a partial write and after
/// EINTR. Before each write(2) it waits, when `stop` is given, until `fd`
/// takes bytes or `stop` says to give up (see wait_ready). False when a
/// write failed or `stop` said so.
bool write_all(int fd, const char* data, std::size_t size, bool (*stop)() = nullptr);

}  // namespace vork

#endif  // VORK_PLATFORM_WRITE_ALL_H_
