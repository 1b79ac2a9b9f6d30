#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/wait_ready.h"

namespace vork {

bool write_all(int fd, const char* data, std::size_t size, bool (*stop)()) {
  while (size > 0) {
    // Waiting for room first lets a stop end a write to a pipe that is never read.
    if (stop != nullptr && !wait_ready(fd, POLLOUT, stop)) return false;
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

}  // namespace vork
