#include "platform/output_target.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/break_key.h"

namespace vork {

namespace {

namespace fs = std::filesystem;

/// The most links followed from the output's name to the file it stands
/// for, as the system itself follows (its ELOOP limit).
constexpr int kMostLinks = 40;

/// The longest part of the output's own name that the temporary file's
/// name repeats: ".NAME.vork-XXXXXX" then fits in the 255 bytes a file name
/// may have.
constexpr std::size_t kLongestRepeatedName = 255 - std::string_view("..vork-XXXXXX").size();

/// True when the symbolic link `link` stands in a sticky folder that anyone
/// may write to (such as /tmp) and belongs neither to this user nor to the
/// folder's owner: a link the system itself refuses to follow for a
/// process that may not trust it (fs.protected_symlinks), since another
/// user may have planted it there to point at a file of this user's.
bool untrusted_link(const fs::path& link) {
  struct stat link_stat;
  struct stat folder;
  const fs::path parent = link.parent_path();
  if (::lstat(link.c_str(), &link_stat) != 0 || ::stat(parent.empty() ? "." : parent.c_str(), &folder) != 0) {
    return true;
  }
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && link_stat.st_uid != ::geteuid() && link_stat.st_uid != folder.st_uid;
}

/// The file `name` stands for: the name itself, or the target of the
/// symbolic link it is, link after link. A link to a file that does not
/// exist yet stands for that file. Empty when a link on the way is one
/// this process must not follow by itself (see untrusted_link).
std::string follow_links(const std::string& name) {
  fs::path path = name;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    if (untrusted_link(path)) return {};
    const fs::path link = fs::read_symlink(path, error);
    if (error) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path.string();
}

/// The pattern of the temporary file beside `target`, for mkostemp(3):
/// ".NAME.vork-XXXXXX" in the target's directory, so that whoever finds it
/// knows what made it and for which file. Empty when the target names no
/// file (a trailing slash).
std::string temporary_pattern(const std::string& target) {
  const fs::path path = target;
  std::string name = path.filename().string();
  if (name.empty()) return {};
  if (name.size() > kLongestRepeatedName) name.resize(kLongestRepeatedName);
  name = "." + name + ".vork-XXXXXX";
  return path.parent_path().empty() ? name : (path.parent_path() / name).string();
}

/// True when the directory of `target` would refuse to have the existing
/// file `previous` renamed over: a sticky directory (such as /tmp), where
/// only the owner of the file or of the directory may replace it.
bool replacing_refused(const std::string& target, const struct stat& previous) {
  const fs::path parent = fs::path(target).parent_path();
  struct stat dir;
  if (::stat(parent.empty() ? "." : parent.c_str(), &dir) != 0 || (dir.st_mode & S_ISVTX) == 0) return false;
  const uid_t me = ::geteuid();
  return me != 0 && previous.st_uid != me && dir.st_uid != me;
}

/// The mode bits a new file gets from the process: 0666 less the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputTarget::OutputTarget(const std::string& name) : target_(follow_links(name)) {
  if (target_.empty()) {
    // A link another user planted in a shared folder: opened by its name,
    // so that the system's own rules for such links decide, and written
    // directly, as a link was before files were replaced.
    write_directly(create_for_writing(name), false);
    return;
  }
  struct stat previous;
  if (::stat(target_.c_str(), &previous) == 0) {
    if (!S_ISREG(previous.st_mode)) {
      // A device, a FIFO, a terminal: written directly, as ever; a
      // directory cannot be opened.
      write_directly(create_for_writing(name), false);
      return;
    }
    // Opened at once, so that a file this user may not write is refused as
    // ever; written only where no temporary file can be made.
    FileDescriptor direct(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
    if (!direct.is_open()) {
      fd_ = std::move(direct);  // keeps the reason
      return;
    }
    if (!replacing_refused(target_, previous) &&
        open_temporary(previous.st_mode & 07777, previous.st_uid, previous.st_gid)) {
      return;
    }
    write_directly(std::move(direct), false);
    truncate_ = true;
    return;
  }
  if (errno != ENOENT) {
    write_directly(create_for_writing(name), false);
    return;
  }
  if (open_temporary(new_file_mode(), static_cast<uid_t>(-1), static_cast<gid_t>(-1))) return;
  // No temporary file can be made beside it, yet the output may be: it is
  // created and written directly, and removed again by an end before the
  // pass.
  BreakKeyBlocked held;
  write_directly(FileDescriptor(::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)), true);
}

OutputTarget::~OutputTarget() {
  if (settled_ || !created_) return;
  set_unfinished_output(nullptr);
  ::unlink(partial_.c_str());
}

bool OutputTarget::open_temporary(mode_t mode, uid_t uid, gid_t gid) {
  std::string pattern = temporary_pattern(target_);
  if (pattern.empty()) return false;
  // A signal that ends the run waits until the new file is named for removal.
  BreakKeyBlocked held;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temporary_ = std::move(pattern);
  partial_ = temporary_;
  created_ = true;
  set_unfinished_output(partial_.c_str());
  fd_ = FileDescriptor(fd);
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits that the mode may then set again.
  if (uid != static_cast<uid_t>(-1) && ::fchown(fd, uid, gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
    // Neither may be set by this user: the file is this user's, as any new
    // file, in this user's group; that group gets none of the rights the
    // previous file's group had, which it never had.
    mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  }
  if (::fchmod(fd, mode) != 0) {
    // The file keeps mode 0600, which gives nobody else more than before.
  }
  return true;
}

void OutputTarget::write_directly(FileDescriptor fd, bool created) {
  if (!fd.is_open()) {
    fd_ = std::move(fd);  // keeps the reason
    return;
  }
  if (is_regular_file(fd.get())) partial_ = target_;
  if (created) set_unfinished_output(partial_.c_str());
  created_ = created;
  fd_ = std::move(fd);
}

FileDescriptor OutputTarget::begin() {
  if (truncate_ && ::ftruncate(fd_.get(), 0) != 0) {
    // The previous content is still there: a failed run must not delete it.
    partial_.clear();
    return FileDescriptor::failure(errno);
  }
  return std::move(fd_);
}

bool OutputTarget::put_in_place() {
  if (replaces() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    replace_error_ = errno;
    return false;
  }
  set_unfinished_output(nullptr);
  settled_ = true;
  return true;
}

bool OutputTarget::delete_partial(Edges& edges) {
  set_unfinished_output(nullptr);
  settled_ = true;
  return edges.delete_file(partial_);
}

}  // namespace vork
