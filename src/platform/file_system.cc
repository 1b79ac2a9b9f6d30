/*
 * Carries out each file operation as one direct system call, turning a result of zero into true
 * where the interface wants a yes or no. errno is left for the caller, so nothing that could
 * change it may run between a failing call and the return. Reading a link adds a check of its own
 * for a target that was cut.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vork {

long SystemFileSystem::read(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }

long SystemFileSystem::write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

int SystemFileSystem::open_file(const std::string& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC); }

// mkostemp writes the chosen name into the string's own storage, so `pattern` afterwards names the
// new file.
int SystemFileSystem::make_temporary(std::string& pattern) { return ::mkostemp(pattern.data(), O_CLOEXEC); }

bool SystemFileSystem::rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool SystemFileSystem::delete_file(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool SystemFileSystem::change_owner(int fd, uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid) == 0; }

bool SystemFileSystem::change_mode(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0; }

bool SystemFileSystem::status(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool SystemFileSystem::link_status(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool SystemFileSystem::open_status(int fd, struct stat& st) { return ::fstat(fd, &st) == 0; }

bool SystemFileSystem::read_link(const std::string& path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n < 0) return false;
  // readlink(2) cuts silently and adds no terminator, so an exactly full buffer cannot be told
  // from a cut one.
  if (static_cast<std::size_t>(n) == sizeof buffer) {
    errno = ENAMETOOLONG;  // cut short: not the whole target
    return false;
  }
  target.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

uid_t SystemFileSystem::user() { return ::geteuid(); }

}  // namespace vork
