#ifndef VORK_PLATFORM_CPUS_H_
#define VORK_PLATFORM_CPUS_H_

namespace vork {

/// The CPUs this process may run on (its affinity mask), at least 1.
unsigned usable_cpus();

}  // namespace vork

#endif  // VORK_PLATFORM_CPUS_H_
