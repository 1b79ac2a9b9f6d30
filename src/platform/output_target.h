#ifndef VORK_PLATFORM_OUTPUT_TARGET_H_
#define VORK_PLATFORM_OUTPUT_TARGET_H_

#include <sys/types.h>

#include <string>

#include "platform/file.h"
#include "platform/file_system.h"

namespace vork {

/// Why an output is not written: what the run's line on standard error
/// says. Every refusal comes before anything is written, so the file of
/// that name is left as it was.
enum class OutputRefusal {
  kNone,          ///< the output can be written
  kCannotCreate,  ///< nothing stands there and nothing can be made there; error() says why
  kCannotWrite,   ///< an existing file this user may not write; error() says why
  kNoTemporary,   ///< an existing file whose folder() takes no temporary file; error() says why
  kStickyFolder,  ///< another user's file in the sticky folder(), which refuses a rename over it
  kForeignLink,   ///< link() is another user's symbolic link in the sticky folder() anyone may write to
};

/// The file the output listing is written to, and how it takes the place of
/// the output's name. A regular file, or a name not in use yet, is written
/// to a new temporary file ".NAME.vork-XXXXXX" in the output's folder (for
/// a symbolic link, in its target's) and renamed over the name only once it
/// is complete, so that a run that fails leaves a previous output exactly
/// as it was; where that cannot be done, the output is refused. A device, a
/// FIFO or a terminal is written directly.
class OutputTarget {
 public:
  /// Opens the output `name`, exactly as typed, through `files`, which it
  /// keeps for the rename and the deletion; is_open() is false when it is
  /// refused, and refusal() says why.
  OutputTarget(const std::string& name, FileSystem& files);

  /// Writes to `fd` as it stands, directly and never deleted: standard
  /// output, for an output named "-".
  explicit OutputTarget(FileDescriptor fd) : fd_(std::move(fd)) {}

  /// Removes the temporary file when it was neither put in place nor given
  /// to delete_partial().
  ~OutputTarget();

  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  /// True when the output can be written.
  bool is_open() const { return fd_.is_open(); }

  /// Why the output is not written; kNone when it is.
  OutputRefusal refusal() const { return refusal_; }

  /// The system's reason for the refusal, as an errno value; 0 when it has none.
  int error() const { return fd_.error(); }

  /// The folder a refusal names: the output's own, or that of the link.
  const std::string& folder() const { return folder_; }

  /// The symbolic link a kForeignLink refusal is about: the output's name,
  /// or a link it leads through.
  const std::string& link() const { return link_; }

  /// The file a failed run deletes: the temporary file; empty when nothing
  /// may be deleted (a device, a FIFO, a terminal, standard output).
  const std::string& partial_path() const { return temporary_; }

  /// The descriptor to write the listing to, handed over once.
  FileDescriptor begin() { return std::move(fd_); }

  /// Once the listing is written and closed without error: renames the
  /// temporary file over the output. False when that fails.
  bool put_in_place();

  /// Why put_in_place() failed, as an errno value; 0 when it did not.
  int replace_error() const { return replace_error_; }

  /// Deletes the partial output of a failed run; false when the deletion
  /// failed or there is none. Either way the file is left alone from now on.
  bool delete_partial();

 private:
  /// Writes through a new temporary file beside the target, with the mode
  /// bits `mode` and, unless `uid` is -1, the owner `uid` and group `gid`
  /// as far as this process may set them. False, with errno set, when no
  /// such file can be made there.
  bool open_temporary(mode_t mode, uid_t uid, gid_t gid);

  /// Refuses the output for `why`, with the system's reason `error` (0: none).
  void refuse(OutputRefusal why, int error);

  FileSystem* files_ = nullptr;  ///< none for standard output, which has no temporary file
  FileDescriptor fd_;
  OutputRefusal refusal_ = OutputRefusal::kNone;
  std::string target_;     ///< the file the name stands for: the name, or a symbolic link's target
  std::string temporary_;  ///< the temporary file; empty when written directly
  std::string folder_;     ///< see folder()
  std::string link_;       ///< see link()
  bool settled_ = false;   ///< put in place, or handed to delete_partial()
  int replace_error_ = 0;  ///< see replace_error()
};

}  // namespace vork

#endif  // VORK_PLATFORM_OUTPUT_TARGET_H_
