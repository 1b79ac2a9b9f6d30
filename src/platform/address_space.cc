/*
 * Probes whether address space is left, sizes what a thread takes of it and limits malloc to one
 * arena.
 */
#include "platform/address_space.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vork {

bool address_space_free(std::size_t bytes) {
  // mmap fails on a zero length, which would read as no room.
  if (bytes == 0) return true;
  // PROT_NONE and MAP_NORESERVE claim addresses without access or swap, yet the mapping counts
  // against the limit.
  void* probe = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

std::size_t thread_stack_bytes() {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t stack = 8u << 20;  // the usual default, should the system not say
  std::size_t guard = page;
  pthread_attr_t attr;
  if (::pthread_getattr_default_np(&attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &stack);
    ::pthread_attr_getguardsize(&attr, &guard);
    ::pthread_attr_destroy(&attr);
  }
  return stack + guard;
}

void share_one_heap() {
#ifdef M_ARENA_MAX
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace vork
