#ifndef VORK_PLATFORM_OUTPUT_TARGET_H_
#define VORK_PLATFORM_OUTPUT_TARGET_H_

#include <sys/types.h>

#include <string>

#include "platform/edges.h"
#include "platform/file.h"

namespace vork {

/// The file the output listing is written to, and how it takes the place of
/// the output's name. A regular file, or a name not in use yet, is written
/// to a new temporary file ".NAME.vork-XXXXXX" in the output's directory
/// (for a symbolic link, in its target's) and renamed over the name only
/// once it is complete, so that a run that fails leaves a previous output
/// exactly as it was. Anything else (a device, a FIFO, a terminal, or a
/// file in a directory that takes no new file) is written directly.
class OutputTarget {
 public:
  /// Opens the output `name`, exactly as typed; is_open() is false when it
  /// cannot be written (a directory, a file this user may not write, a
  /// folder that does not exist).
  explicit OutputTarget(const std::string& name);

  /// Writes to `fd` as it stands, directly and never deleted: standard
  /// output, for an output named "-".
  explicit OutputTarget(FileDescriptor fd) : fd_(std::move(fd)) {}

  /// Removes a file this run made (the temporary file, or an output it
  /// created itself) that was neither put in place nor given to delete().
  ~OutputTarget();

  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  /// True when the output can be written.
  bool is_open() const { return fd_.is_open(); }

  /// Why the output cannot be written, as an errno value; 0 when it can.
  int error() const { return fd_.error(); }

  /// True when the output is written to a temporary file.
  bool replaces() const { return !temporary_.empty(); }

  /// The file a failed run deletes: the temporary file, or a regular file
  /// written directly; empty when nothing may be deleted (a device, a FIFO).
  const std::string& partial_path() const { return partial_; }

  /// Called once nothing before the pass can fail: the descriptor to write
  /// the listing to. A regular file written directly is emptied only now,
  /// so that an earlier end leaves its content. Not open when that fails.
  FileDescriptor begin();

  /// Once the listing is written and closed without error: renames the
  /// temporary file over the output. False when that fails.
  bool put_in_place();

  /// Why put_in_place() failed, as an errno value; 0 when it did not.
  int replace_error() const { return replace_error_; }

  /// Deletes the partial output of a failed run through `edges`; false when
  /// the deletion failed. Either way the file is left alone from now on.
  bool delete_partial(Edges& edges);

 private:
  /// Writes through a new temporary file beside the target, with the mode
  /// bits `mode` and, unless `uid` is -1, the owner `uid` and group `gid`
  /// as far as this process may set them. False when no such file can be
  /// made there.
  bool open_temporary(mode_t mode, uid_t uid, gid_t gid);

  /// Writes to `fd`, the output itself; `created` when this run made it.
  void write_directly(FileDescriptor fd, bool created);

  FileDescriptor fd_;
  std::string target_;     ///< the file the name stands for: the name, or a symbolic link's target
  std::string temporary_;  ///< the temporary file; empty when written directly
  std::string partial_;    ///< see partial_path()
  bool created_ = false;   ///< the run made `partial_` and removes it when the run ends before the pass
  bool truncate_ = false;  ///< a regular file written directly, to be emptied by begin()
  bool settled_ = false;   ///< put in place, or handed to delete_partial()
  int replace_error_ = 0;  ///< see replace_error()
};

}  // namespace vork

#endif  // VORK_PLATFORM_OUTPUT_TARGET_H_
