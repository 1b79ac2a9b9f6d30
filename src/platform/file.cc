/*
 * Owns descriptors and answers questions about files. The openers wrap the raw result at once,
 * which keeps errno with a failure; those for input then pass it through a directory check that
 * hands the descriptor on or returns a failure in its place, closing the original. The queries ask
 * stat(2) or fstat(2) and report failure as zero, false or no value.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vork {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this check, assigning an object to itself would close its own descriptor.
  if (this != &other) {
    close();
    error_ = other.error_;
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { close(); }

FileDescriptor FileDescriptor::failure(int error) {
  FileDescriptor fd;
  fd.error_ = error;
  return fd;
}

int FileDescriptor::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool FileDescriptor::close() {
  if (fd_ < 0) return true;
  // Given up before closing, so that a second close() or the destructor cannot close a number that
  // may by then belong to another file.
  int fd = release();
  // After close(2) fails with EINTR the descriptor is gone on Linux: never retry.
  return ::close(fd) == 0 || errno == EINTR;
}

namespace {

/// `fd` unless it is a directory, which nothing can be read from as a
/// listing (EISDIR), or cannot be asked about.
FileDescriptor refuse_directory(FileDescriptor fd) {
  if (!fd.is_open()) return fd;
  struct stat st;
  // errno is copied before `fd` is destroyed, since the close(2) that follows could change it.
  if (::fstat(fd.get(), &st) != 0) return FileDescriptor::failure(errno);
  if (S_ISDIR(st.st_mode)) return FileDescriptor::failure(EISDIR);
  return fd;
}

/// Opens `path` read-only with `flags`, refusing a directory.
FileDescriptor open_readable(const std::string& path, int flags) {
  return refuse_directory(FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags)));
}

/// The FileId of what stat(2) or fstat(2) found.
FileId id_of(const struct stat& st) {
  FileId id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.regular = S_ISREG(st.st_mode);
  id.character = S_ISCHR(st.st_mode);
  return id;
}

}  // namespace

FileDescriptor open_for_reading(const std::string& path) { return open_readable(path, 0); }

FileDescriptor open_for_measuring(const std::string& path) { return open_readable(path, O_NONBLOCK); }

FileDescriptor open_standard_input() {
  // The copy shares its file offset with standard input, so reading through either moves both.
  return refuse_directory(FileDescriptor(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)));
}

FileDescriptor open_standard_output() { return FileDescriptor(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)); }

std::int64_t remaining_length(int fd) {
  const std::int64_t length = file_length(fd);
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  // A pipe gives -1 here and its length is already 0. With a length of 100, offset 30 leaves 70
  // and offset 120 leaves 0.
  if (offset <= 0) return length;
  return offset < length ? length - offset : 0;
}

std::int64_t file_length(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

bool same_existing_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // An inode number is unique only within its device, so both must match.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<FileId> file_id(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return id_of(st);
}

std::optional<FileId> file_id(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return id_of(st);
}

bool is_regular_file(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace vork
