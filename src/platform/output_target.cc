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
/// this process must not follow (see untrusted_link); `untrusted` then
/// names that link.
std::string follow_links(const std::string& name, std::string& untrusted) {
  fs::path path = name;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    if (untrusted_link(path)) {
      untrusted = path.string();
      return {};
    }
    const fs::path link = fs::read_symlink(path, error);
    if (error) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path.string();
}

/// The folder of `path` as a user would name it: "." for a bare name.
std::string folder_of(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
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
  struct stat dir;
  if (::stat(folder_of(target).c_str(), &dir) != 0 || (dir.st_mode & S_ISVTX) == 0) return false;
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

OutputTarget::OutputTarget(const std::string& name) {
  target_ = follow_links(name, link_);
  if (target_.empty()) {
    // A link another user planted in a shared folder: neither followed by
    // hand nor opened, so that nothing it points at is touched.
    folder_ = folder_of(link_);
    refuse(OutputRefusal::kForeignLink, 0);
    return;
  }
  folder_ = folder_of(target_);
  struct stat previous;
  if (::stat(target_.c_str(), &previous) != 0) {
    const int error = errno;
    if (error != ENOENT) {
      refuse(OutputRefusal::kCannotCreate, error);
    } else if (!open_temporary(new_file_mode(), static_cast<uid_t>(-1), static_cast<gid_t>(-1))) {
      // A new output is made only as a temporary file: where none can be
      // made, neither can the output.
      refuse(OutputRefusal::kCannotCreate, errno);
    }
    return;
  }
  if (S_ISDIR(previous.st_mode)) {
    refuse(OutputRefusal::kCannotCreate, EISDIR);
    return;
  }
  // Opened at once, so that a file this user may not write is refused as
  // ever; what was opened, not what the name stood for a moment ago, tells
  // a regular file from a device, a FIFO or a terminal.
  FileDescriptor direct(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
  if (!direct.is_open() || ::fstat(direct.get(), &previous) != 0) {
    refuse(OutputRefusal::kCannotWrite, direct.is_open() ? errno : direct.error());
    return;
  }
  if (!S_ISREG(previous.st_mode)) {
    fd_ = std::move(direct);  // written directly, as ever, and never deleted
    return;
  }
  direct.close();  // a regular file is never written in place
  if (replacing_refused(target_, previous)) {
    refuse(OutputRefusal::kStickyFolder, 0);
  } else if (!open_temporary(previous.st_mode & 07777, previous.st_uid, previous.st_gid)) {
    refuse(OutputRefusal::kNoTemporary, errno);
  }
}

OutputTarget::~OutputTarget() {
  if (settled_ || temporary_.empty()) return;
  set_unfinished_output(nullptr);
  ::unlink(temporary_.c_str());
}

void OutputTarget::refuse(OutputRefusal why, int error) {
  refusal_ = why;
  fd_ = FileDescriptor::failure(error);
}

bool OutputTarget::open_temporary(mode_t mode, uid_t uid, gid_t gid) {
  std::string pattern = temporary_pattern(target_);
  if (pattern.empty()) {
    errno = EISDIR;  // a name that ends in a slash stands for a folder
    return false;
  }
  // A signal that ends the run waits until the new file is named for removal.
  BreakKeyBlocked held;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temporary_ = std::move(pattern);
  set_unfinished_output(temporary_.c_str());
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

bool OutputTarget::put_in_place(Edges& edges) {
  if (!temporary_.empty() && !edges.rename_file(temporary_, target_)) {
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
  return edges.delete_file(temporary_);
}

}  // namespace vork
