#ifndef VORK_FUZZ_FUZZ_SUPPORT_H_
#define VORK_FUZZ_FUZZ_SUPPORT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vork::fuzz {

/// Stops the run with a message naming the property that failed.
inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

/// An anonymous in-memory file holding `bytes`, positioned at its start.
inline int memory_file(std::string_view bytes) {
  const int fd = memfd_create("vork-fuzz", 0);
  require(fd >= 0, "memfd_create works");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    require(n > 0, "writing the memory file works");
    done += static_cast<std::size_t>(n);
  }
  require(lseek(fd, 0, SEEK_SET) == 0, "rewinding the memory file works");
  return fd;
}

}  // namespace vork::fuzz

#endif  // VORK_FUZZ_FUZZ_SUPPORT_H_
