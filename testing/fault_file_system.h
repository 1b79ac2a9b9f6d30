#ifndef VORK_TESTING_FAULT_FILE_SYSTEM_H_
#define VORK_TESTING_FAULT_FILE_SYSTEM_H_

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/file_system.h"

namespace vork {

/// The system with the faults a test asks for: failing reads and writes,
/// files that cannot be opened or made, a rename, an owner or a mode that
/// cannot be set, a deletion that does not happen, a rename held back, and
/// other owners and another user than the real ones. Everything not asked
/// for is the real system.
class FaultFileSystem : public SystemFileSystem {
 public:
  /// Reads of the file of this name fail: the last part of the path the
  /// system shows for the open file ("null" for /dev/null); empty: every file.
  std::string fail_reads_of;
  /// They fail once this many bytes of it have been read; -1: never.
  std::int64_t fail_reads_after = -1;
  /// Writes fail with ENOSPC once this many bytes were written; -1: never.
  std::int64_t fail_writes_after = -1;
  /// Opening an existing file fails with this errno; 0: it does not.
  int fail_opens = 0;
  /// Making a temporary file fails with this errno; 0: it does not.
  int fail_temporary = 0;
  /// A rename fails with this errno; 0: it does not.
  int fail_rename = 0;
  /// Setting an owner or a group fails (EPERM).
  bool fail_owner = false;
  /// Setting the mode bits fails (EPERM).
  bool fail_mode = false;
  /// Deleting a file fails and leaves it.
  bool fail_delete = false;
  /// A FIFO: a rename waits until a byte can be read from it, so that a test
  /// can send a signal while the rename is held back; empty: no wait.
  std::string hold_renames_on;
  /// The user the files are checked for; -1: the real one.
  uid_t pretend_user = static_cast<uid_t>(-1);
  /// The owner stat(2) and lstat(2) report for these paths, as asked for.
  std::map<std::string, uid_t> owners;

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
  uid_t user() override;

 private:
  /// True when the reads of `fd` are the ones asked to fail.
  bool is_failing_file(int fd) const;
  /// `st` with the owner asked for `path`, if any; `found` as given.
  bool with_owner(const std::string& path, struct stat& st, bool found) const;

  std::int64_t failing_file_read_ = 0;
  std::int64_t written_ = 0;
};

}  // namespace vork

#endif  // VORK_TESTING_FAULT_FILE_SYSTEM_H_
