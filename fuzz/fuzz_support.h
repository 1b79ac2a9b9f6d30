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

/// An anonymous in-memory file that holds one input after another: emptied
/// and refilled in place rather than made anew, and closed at the end.
class MemoryFile {
 public:
  /// An empty file.
  MemoryFile() : fd_(memfd_create("vork-fuzz", 0)) { require(fd_ >= 0, "memfd_create works"); }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  /// The file.
  int fd() const { return fd_; }

  /// Makes `bytes` the whole of the file, positioned at its start.
  void hold(std::string_view bytes) {
    require(ftruncate(fd_, 0) == 0, "emptying the memory file works");
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      require(n > 0, "writing the memory file works");
      done += static_cast<std::size_t>(n);
    }
    require(lseek(fd_, 0, SEEK_SET) == 0, "rewinding the memory file works");
  }

 private:
  int fd_;
};

}  // namespace vork::fuzz

#endif  // VORK_FUZZ_FUZZ_SUPPORT_H_
