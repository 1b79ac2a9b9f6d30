#ifndef VORK_PLATFORM_ADDRESS_SPACE_H_
#define VORK_PLATFORM_ADDRESS_SPACE_H_

#include <cstddef>

namespace vork {

/// True when `bytes` more of address space can be had now, as an address
/// space limit (ulimit -v) allows: a mapping of that size is made and removed
/// at once, never touched, so it costs no memory. Unlike an allocation that
/// is released unused, no compiler can leave it out.
bool address_space_free(std::size_t bytes);

/// The address space one more thread takes for its stack and the guard
/// below it, as threads are started by default (the stack limit, ulimit -s,
/// sets their size).
std::size_t thread_stack_bytes();

/// Makes every thread allocate from the one heap of the process. A heap of
/// a thread's own reserves 64 MiB of address space at its first allocation,
/// which under an address space limit can take the room that was counted for
/// the others; the threads here allocate too seldom to wait on one another.
void share_one_heap();

}  // namespace vork

#endif  // VORK_PLATFORM_ADDRESS_SPACE_H_
