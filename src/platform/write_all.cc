/*
 * Loops over write(2), moving past the bytes each call took.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vork {

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      // A return of 0 fails too, so the loop cannot spin.
      return false;
    }
  }
  return true;
}

}  // namespace vork
