/*
 * Turns the steady clock into timer ticks and sleeps the calling thread.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace vork {

std::int64_t clock_ticks() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // The fraction is cut: one second, 18.2 ticks, gives 18.
  return static_cast<std::int64_t>(static_cast<double>(ns) * kTicksPerSecond / 1e9);
}

void pause_one_second() { std::this_thread::sleep_for(std::chrono::seconds(1)); }

}  // namespace vork
