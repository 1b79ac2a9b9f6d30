#ifndef VORK_TESTING_FAILING_ALLOCATION_H_
#define VORK_TESTING_FAILING_ALLOCATION_H_

#include <cstddef>

namespace vork::test {

/// A text length that none of vork's fixed buffers has: the only
/// allocations of kTellingBytes a run makes are the strings that come to
/// hold such a text (an entry's description, a line of the STRIPDIZ list),
/// so a test fails exactly those by failing that size.
inline constexpr std::size_t kTellingLength = 40'001;

/// What a std::string allocates when it grows from short to hold a text of
/// kTellingLength bytes: the text and its terminating null.
inline constexpr std::size_t kTellingBytes = kTellingLength + 1;

/// From now on the allocations of exactly `bytes` bytes fail as the system's
/// do when memory is short (operator new throws std::bad_alloc, its nothrow
/// form returns null): only the `nth` of them (1-based), or every one when
/// `nth` is 0; a `bytes` of 0 fails none. Any thread may make them. Only the
/// programs linked with the allocation double have this.
void fail_allocations_of(std::size_t bytes, long nth);

/// Fails the allocations of `bytes` bytes, as fail_allocations_of() does,
/// while it lives.
class FailingAllocations {
 public:
  FailingAllocations(std::size_t bytes, long nth) { fail_allocations_of(bytes, nth); }
  ~FailingAllocations() { fail_allocations_of(0, 0); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace vork::test

#endif  // VORK_TESTING_FAILING_ALLOCATION_H_
