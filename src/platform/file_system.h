#ifndef VORK_PLATFORM_FILE_SYSTEM_H_
#define VORK_PLATFORM_FILE_SYSTEM_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vork {

/// The calls through which a run reads, writes, makes, replaces and deletes
/// files. The run takes them as this interface so that a test can put
/// there the faults and the owners that nothing outside the process can
/// cause on demand; SystemFileSystem is the real system. Every call reports
/// a failure as the system call does, with errno set.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// read(2) on `fd`: the count, 0 at the end, -1 with errno set.
  virtual long read(int fd, char* data, std::size_t size) = 0;

  /// write(2) on `fd`: the count written, -1 with errno set.
  virtual long write(int fd, const char* data, std::size_t size) = 0;

  /// open(2) of `path` with `flags` (O_CLOEXEC added): the descriptor, or -1.
  virtual int open_file(const std::string& path, int flags) = 0;

  /// mkostemp(3) with O_CLOEXEC: a new file of mode 0600 named after
  /// `pattern`, whose trailing XXXXXX it replaces; the descriptor, or -1.
  virtual int make_temporary(std::string& pattern) = 0;

  /// rename(2) of `from` over `to`: true when `to` now names the file that
  /// `from` named.
  virtual bool rename_file(const std::string& from, const std::string& to) = 0;

  /// unlink(2): true when the file is gone.
  virtual bool delete_file(const std::string& name) = 0;

  /// fchown(2) of the open file: true when `uid` and `gid` (-1: unchanged) are set.
  virtual bool change_owner(int fd, uid_t uid, gid_t gid) = 0;

  /// fchmod(2) of the open file: true when its mode bits are `mode`.
  virtual bool change_mode(int fd, mode_t mode) = 0;

  /// stat(2), symbolic links followed: true when `st` holds what it found.
  virtual bool status(const std::string& path, struct stat& st) = 0;

  /// lstat(2), a symbolic link itself: true when `st` holds what it found.
  virtual bool link_status(const std::string& path, struct stat& st) = 0;

  /// fstat(2) of the open file: true when `st` holds what it found.
  virtual bool open_status(int fd, struct stat& st) = 0;

  /// readlink(2): true when `target` holds what the link `path` points at.
  virtual bool read_link(const std::string& path, std::string& target) = 0;

  /// geteuid(2): the user the files are made and checked for.
  virtual uid_t user() = 0;
};

/// The real system: the calls themselves.
class SystemFileSystem : public FileSystem {
 public:
  long read(int fd, char* data, std::size_t size) override;
  long write(int fd, const char* data, std::size_t size) override;
  int open_file(const std::string& path, int flags) override;
  int make_temporary(std::string& pattern) override;
  bool rename_file(const std::string& from, const std::string& to) override;
  bool delete_file(const std::string& name) override;
  bool change_owner(int fd, uid_t uid, gid_t gid) override;
  bool change_mode(int fd, mode_t mode) override;
  bool status(const std::string& path, struct stat& st) override;
  bool link_status(const std::string& path, struct stat& st) override;
  bool open_status(int fd, struct stat& st) override;
  bool read_link(const std::string& path, std::string& target) override;
  uid_t user() override;
};

}  // namespace vork

#endif  // VORK_PLATFORM_FILE_SYSTEM_H_
