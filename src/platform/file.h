#ifndef VORK_PLATFORM_FILE_H_
#define VORK_PLATFORM_FILE_H_

#include <cstdint>
#include <string>

namespace vork {

/// An open POSIX file descriptor, closed when the owner goes away.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  /// The descriptor, or -1 when none is held.
  int get() const { return fd_; }
  /// True while a descriptor is held.
  bool is_open() const { return fd_ >= 0; }
  /// Gives up ownership without closing.
  int release();
  /// Closes the descriptor; false when close(2) reported an error.
  bool close();

 private:
  int fd_ = -1;
};

/// Opens `path` for reading. A directory counts as a file that cannot be
/// opened, since nothing in it can be read as a listing.
FileDescriptor open_for_reading(const std::string& path);

/// Opens `path` only to ask its length: without waiting for a writer when it
/// is a FIFO. A directory counts as a file that cannot be opened.
FileDescriptor open_for_measuring(const std::string& path);

/// Creates `path` for writing, truncating an existing file.
FileDescriptor create_for_writing(const std::string& path);

/// The length in bytes of the open file (0 for pipes and terminals).
std::int64_t file_length(int fd);

/// True when `a` and `b` name one existing file (same device and inode).
bool same_existing_file(const std::string& a, const std::string& b);

/// True when the open descriptor refers to a regular file.
bool is_regular_file(int fd);

}  // namespace vork

#endif  // VORK_PLATFORM_FILE_H_
