#ifndef VORK_PLATFORM_FILE_H_
#define VORK_PLATFORM_FILE_H_

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace vork {

/// An open POSIX file descriptor, closed when the owner goes away; or, when
/// opening failed, the errno of the call that failed.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  /// Takes what open(2) or dup(2) returned: on -1 it keeps errno at once, so
  /// the reason travels with the failure.
  explicit FileDescriptor(int fd) : fd_(fd), error_(fd < 0 ? errno : 0) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()), error_(other.error_) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  /// The descriptor, or -1 when none is held.
  int get() const { return fd_; }
  /// True while a descriptor is held.
  bool is_open() const { return fd_ >= 0; }
  /// Why opening failed, as an errno value; 0 when it did not fail.
  int error() const { return error_; }
  /// A failed opening for `error`, found by a check after the call itself.
  static FileDescriptor failure(int error);
  /// Gives up ownership without closing.
  int release();
  /// Closes the descriptor; false when close(2) reported an error.
  bool close();

 private:
  int fd_ = -1;
  int error_ = 0;
};

/// Opens `path` for reading. A directory counts as a file that cannot be
/// opened, since nothing in it can be read as a listing.
FileDescriptor open_for_reading(const std::string& path);

/// Opens `path` only to ask its length: without waiting for a writer when it
/// is a FIFO. A directory counts as a file that cannot be opened.
FileDescriptor open_for_measuring(const std::string& path);

/// A descriptor of its own on standard input, for an input named "-":
/// closing it leaves standard input open. A directory fails as above.
FileDescriptor open_standard_input();

/// A descriptor of its own on standard output, for an output named "-".
FileDescriptor open_standard_output();

/// The bytes of the open file from its current offset to its end (0 for
/// pipes and terminals): what is left to read of standard input.
std::int64_t remaining_length(int fd);

/// The length in bytes of the open file (0 for pipes and terminals).
std::int64_t file_length(int fd);

/// True when `a` and `b` name one existing file (same device and inode).
bool same_existing_file(const std::string& a, const std::string& b);

/// Which file a name or an open descriptor stands for, and of what kind.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool regular = false;    ///< a regular file
  bool character = false;  ///< a character device: a terminal, /dev/null

  /// True when both stand for the one file.
  bool same_file(const FileId& other) const { return device == other.device && inode == other.inode; }
};

/// The file `path` names, symbolic links followed; none when it does not exist.
std::optional<FileId> file_id(const std::string& path);

/// The file open on `fd`; none when `fd` is not open.
std::optional<FileId> file_id(int fd);

/// True when the open descriptor refers to a regular file.
bool is_regular_file(int fd);

}  // namespace vork

#endif  // VORK_PLATFORM_FILE_H_
