#ifndef VORK_PLATFORM_WAIT_READY_H_
#define VORK_PLATFORM_WAIT_READY_H_

#include "platform/stop_token.h"

namespace vork {

/// Waits until `fd` is ready for `events` (POLLIN or POLLOUT) or `stop`
/// asks to give up, asking it at least every 100 ms. A signal that lands
/// just before a blocking read(2) or write(2) has begun cannot interrupt it;
/// waiting here first, a pipe, a FIFO or a terminal that never becomes
/// ready still lets the run end. True when ready (or when poll(2) itself
/// fails, so that the read or write reports the error); false on `stop`.
bool wait_ready(int fd, short events, const StopToken& stop);

}  // namespace vork

#endif  // VORK_PLATFORM_WAIT_READY_H_
