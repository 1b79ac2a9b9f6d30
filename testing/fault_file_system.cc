/*
 * Puts the faults a test asks for in front of SystemFileSystem. A failure asked for is reported
 * without making the system call, with errno set except for a deletion; otherwise the call goes
 * through. Reads and writes are counted in separate totals that run across descriptors and are
 * never reset here.
 */
#include "testing/fault_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace vork {

bool FaultFileSystem::is_failing_file(int fd) const {
  // With no name set, every descriptor counts as the failing file, so the path lookup is skipped.
  if (fail_reads_of.empty()) return true;
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  if (n <= 0) return false;
  const std::string target(path, static_cast<std::size_t>(n));
  const std::size_t slash = target.rfind('/');
  return target.substr(slash == std::string::npos ? 0 : slash + 1) == fail_reads_of;
}

bool FaultFileSystem::with_owner(const std::string& path, struct stat& st, bool found) const {
  // The owner is replaced only after a successful call, and only for a path spelled exactly as its
  // key in the map.
  if (const auto owner = owners.find(path); found && owner != owners.end()) st.st_uid = owner->second;
  return found;
}

long FaultFileSystem::read(int fd, char* data, std::size_t size) {
  if (fail_reads_after < 0 || !is_failing_file(fd)) return SystemFileSystem::read(fd, data, size);
  if (failing_file_read_ >= fail_reads_after) {
    errno = EIO;
    return -1;
  }
  const long n = SystemFileSystem::read(fd, data, size);
  if (n > 0) failing_file_read_ += n;
  return n;
}

long FaultFileSystem::write(int fd, const char* data, std::size_t size) {
  if (fail_writes_after >= 0 && written_ >= fail_writes_after) {
    errno = ENOSPC;
    return -1;
  }
  // Shortening the write makes the limit exact: with a limit of 10 and 8 bytes written, a write of
  // 5 goes on as 2 and the next one fails.
  if (fail_writes_after >= 0) size = std::min(size, static_cast<std::size_t>(fail_writes_after - written_));
  const long n = SystemFileSystem::write(fd, data, size);
  if (n > 0) written_ += n;
  return n;
}

int FaultFileSystem::open_file(const std::string& path, int flags) {
  if (fail_opens != 0) {
    errno = fail_opens;
    return -1;
  }
  return SystemFileSystem::open_file(path, flags);
}

int FaultFileSystem::make_temporary(std::string& pattern) {
  if (fail_temporary != 0) {
    errno = fail_temporary;
    return -1;
  }
  return SystemFileSystem::make_temporary(pattern);
}

bool FaultFileSystem::change_owner(int fd, uid_t uid, gid_t gid) {
  if (fail_owner) {
    errno = EPERM;
    return false;
  }
  return SystemFileSystem::change_owner(fd, uid, gid);
}

bool FaultFileSystem::change_mode(int fd, mode_t mode) {
  if (fail_mode) {
    errno = EPERM;
    return false;
  }
  return SystemFileSystem::change_mode(fd, mode);
}

bool FaultFileSystem::status(const std::string& path, struct stat& st) {
  return with_owner(path, st, SystemFileSystem::status(path, st));
}

bool FaultFileSystem::link_status(const std::string& path, struct stat& st) {
  return with_owner(path, st, SystemFileSystem::link_status(path, st));
}

uid_t FaultFileSystem::user() {
  // uid_t's -1 means unset, which leaves 0 free for pretending to be root.
  return pretend_user != static_cast<uid_t>(-1) ? pretend_user : SystemFileSystem::user();
}

bool FaultFileSystem::delete_file(const std::string& name) {
  return !fail_delete && SystemFileSystem::delete_file(name);
}

bool FaultFileSystem::rename_file(const std::string& from, const std::string& to) {
  if (!hold_renames_on.empty()) {
    // Interrupted or not, the wait lasts until the test lets the rename go.
    const int fd = ::open(hold_renames_on.c_str(), O_RDONLY | O_CLOEXEC);
    char byte;
    // A byte, end of file or an error other than EINTR ends the wait; a FIFO that cannot be opened
    // causes none.
    while (fd >= 0 && ::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    if (fd >= 0) ::close(fd);
  }
  // Tested after the wait, so one rename can be held back and then fail.
  if (fail_rename != 0) {
    errno = fail_rename;
    return false;
  }
  return SystemFileSystem::rename_file(from, to);
}

}  // namespace vork
