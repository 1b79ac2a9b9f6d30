#include "platform/wait_ready.h"

#include <poll.h>

#include <cerrno>

namespace vork {

namespace {

/// How long one wait lasts before `stop` is asked again.
constexpr int kLookEveryMs = 100;

}  // namespace

bool wait_ready(int fd, short events, const StopToken& stop) {
  for (;;) {
    if (stop.stop_requested()) return false;
    pollfd watched{fd, events, 0};
    const int n = ::poll(&watched, 1, kLookEveryMs);
    if (n > 0 || (n < 0 && errno != EINTR)) return true;
  }
}

}  // namespace vork
