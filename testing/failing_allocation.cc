// The allocation double of the test programs: their own operator new and
// operator delete, over malloc and free, failing the allocations a test
// names by their size. vork itself never learns which buffer is asked for;
// the test picks a size that only the buffer it means takes, such as the
// string that holds a text of a length no fixed buffer has.
#include "testing/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

/// The size whose allocations fail; 0: none does.
std::atomic<std::size_t> g_failing_bytes{0};
/// Which of them fails (1-based); 0: every one.
std::atomic<long> g_failing_nth{0};
/// How many allocations of that size have been asked for.
std::atomic<long> g_seen{0};

/// malloc, or null for an allocation that is to fail.
void* allocate(std::size_t bytes) noexcept {
  const std::size_t failing = g_failing_bytes.load(std::memory_order_relaxed);
  if (failing != 0 && bytes == failing) {
    const long nth = g_failing_nth.load(std::memory_order_relaxed);
    const long seen = g_seen.fetch_add(1, std::memory_order_relaxed) + 1;
    if (nth == 0 || seen == nth) return nullptr;
  }
  return std::malloc(bytes == 0 ? 1 : bytes);
}

/// operator new's contract: the memory, or std::bad_alloc.
void* allocate_or_throw(std::size_t bytes) {
  if (void* p = allocate(bytes)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace vork::test {

void fail_allocations_of(std::size_t bytes, long nth) {
  g_seen.store(0, std::memory_order_relaxed);
  g_failing_nth.store(nth, std::memory_order_relaxed);
  g_failing_bytes.store(bytes, std::memory_order_relaxed);
}

}  // namespace vork::test

void* operator new(std::size_t bytes) { return allocate_or_throw(bytes); }
void* operator new[](std::size_t bytes) { return allocate_or_throw(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
