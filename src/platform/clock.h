#ifndef VORK_PLATFORM_CLOCK_H_
#define VORK_PLATFORM_CLOCK_H_

#include <cstdint>

namespace vork {

/// The PC timer rate the elapsed time is reported in.
inline constexpr double kTicksPerSecond = 18.2;

/// A monotonic clock reading in ticks of 1/18.2 second.
std::int64_t clock_ticks();

/// Pauses for one second.
void pause_one_second();

}  // namespace vork

#endif  // VORK_PLATFORM_CLOCK_H_
