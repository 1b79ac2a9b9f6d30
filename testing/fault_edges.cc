/*
 * Passes reads, deletions and renames on to SystemEdges unless a field asks for a fault. The bytes
 * read from matching files add up in one total across descriptors, which nothing here resets.
 */
#include "testing/fault_edges.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vork {

bool FaultEdges::is_failing_file(int fd) const {
  if (fail_reads_of.empty()) return true;
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink() writes no terminating null, so the target is built from the returned length.
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  if (n <= 0) return false;
  const std::string target(path, static_cast<std::size_t>(n));
  const std::size_t slash = target.rfind('/');
  return target.substr(slash == std::string::npos ? 0 : slash + 1) == fail_reads_of;
}

long FaultEdges::read(int fd, char* data, std::size_t size) {
  if (fail_reads_after < 0 || !is_failing_file(fd)) return SystemEdges::read(fd, data, size);
  // Checked before reading, so the read that crosses the limit still succeeds: with a limit of 10,
  // two reads of 8 bytes pass and the third fails.
  if (failing_file_read_ >= fail_reads_after) {
    errno = EIO;
    return -1;
  }
  const long n = SystemEdges::read(fd, data, size);
  if (n > 0) failing_file_read_ += n;
  return n;
}

bool FaultEdges::delete_file(const std::string& name) { return !fail_delete && SystemEdges::delete_file(name); }

bool FaultEdges::rename_file(const std::string& from, const std::string& to) {
  if (!hold_renames_on.empty()) {
    // Interrupted or not, the wait lasts until the test lets the rename go.
    const int fd = ::open(hold_renames_on.c_str(), O_RDONLY | O_CLOEXEC);
    char byte;
    while (fd >= 0 && ::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    if (fd >= 0) ::close(fd);
  }
  return SystemEdges::rename_file(from, to);
}

}  // namespace vork
