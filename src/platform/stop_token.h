#ifndef VORK_PLATFORM_STOP_TOKEN_H_
#define VORK_PLATFORM_STOP_TOKEN_H_

#include <atomic>

#include "platform/break_key.h"

namespace vork {

/// What tells one run's reads and writes to give up where they block: the
/// break key, or a stop that one thread of the run asks of the others (it
/// failed, or it ended the pass). Shared by the threads of the run; the
/// run that owns it outlives every reader of it.
class StopToken {
 public:
  /// True once a break or a stop was requested.
  bool stop_requested() const { return break_requested() || stopped_.load(std::memory_order_relaxed); }

  /// Asks every reader and writer holding this token to give up. Whoever
  /// may be blocked in a call is then woken (interrupt_io_thread).
  void request_stop() { stopped_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> stopped_{false};
};

}  // namespace vork

#endif  // VORK_PLATFORM_STOP_TOKEN_H_
