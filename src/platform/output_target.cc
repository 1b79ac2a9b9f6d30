#include "platform/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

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
bool untrusted_link(FileSystem& files, const fs::path& link, const struct stat& link_stat) {
  struct stat folder;
  const fs::path parent = link.parent_path();
  if (!files.status(parent.empty() ? "." : parent.string(), folder)) return true;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && link_stat.st_uid != files.user() && link_stat.st_uid != folder.st_uid;
}

/// The file `name` stands for: the name itself, or the target of the
/// symbolic link it is, link after link. A link to a file that does not
/// exist yet stands for that file. Empty when a link on the way is one
/// this process must not follow (see untrusted_link); `untrusted` then
/// names that link.
std::string follow_links(FileSystem& files, const std::string& name, std::string& untrusted) {
  fs::path path = name;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    struct stat link_stat;
    if (!files.link_status(path.string(), link_stat) || !S_ISLNK(link_stat.st_mode)) break;
    if (untrusted_link(files, path, link_stat)) {
      untrusted = path.string();
      return {};
    }
    std::string target;
    if (!files.read_link(path.string(), target)) break;
    const fs::path link = target;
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
bool replacing_refused(FileSystem& files, const std::string& target, const struct stat& previous) {
  struct stat dir;
  if (!files.status(folder_of(target), dir) || (dir.st_mode & S_ISVTX) == 0) return false;
  const uid_t me = files.user();
  return me != 0 && previous.st_uid != me && dir.st_uid != me;
}

/// The mode bits a new file gets from the process: 0666 less the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputTarget::OutputTarget(const std::string& name, FileSystem& files) : files_(&files) {
  target_ = follow_links(files, name, link_);
  if (target_.empty()) {
    // A link another user planted in a shared folder: neither followed by
    // hand nor opened, so that nothing it points at is touched.
    folder_ = folder_of(link_);
    refuse(OutputRefusal::kForeignLink, 0);
    return;
  }
  folder_ = folder_of(target_);
  struct stat previous;
  if (!files.status(target_, previous)) {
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
  FileDescriptor direct(files.open_file(target_, O_WRONLY));
  if (!direct.is_open() || !files.open_status(direct.get(), previous)) {
    refuse(OutputRefusal::kCannotWrite, direct.is_open() ? errno : direct.error());
    return;
  }
  if (!S_ISREG(previous.st_mode)) {
    fd_ = std::move(direct);  // written directly, as ever, and never deleted
    return;
  }
  direct.close();  // a regular file is never written in place
  if (replacing_refused(files, target_, previous)) {
    refuse(OutputRefusal::kStickyFolder, 0);
  } else if (!open_temporary(previous.st_mode & 07777, previous.st_uid, previous.st_gid)) {
    refuse(OutputRefusal::kNoTemporary, errno);
  }
}

OutputTarget::~OutputTarget() {
  if (settled_ || temporary_.empty()) return;
  set_unfinished_output(nullptr);
  files_->delete_file(temporary_);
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
  const int fd = files_->make_temporary(pattern);
  if (fd < 0) return false;
  temporary_ = std::move(pattern);
  set_unfinished_output(temporary_.c_str());
  fd_ = FileDescriptor(fd);
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits that the mode may then set again.
  if (uid != static_cast<uid_t>(-1) && !files_->change_owner(fd, uid, gid) &&
      !files_->change_owner(fd, static_cast<uid_t>(-1), gid)) {
    // Neither may be set by this user: the file is this user's, as any new
    // file, in this user's group; that group gets none of the rights the
    // previous file's group had, which it never had.
    mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  }
  if (!files_->change_mode(fd, mode)) {
    // The file keeps mode 0600, which gives nobody else more than before.
  }
  return true;
}

bool OutputTarget::put_in_place() {
  if (!temporary_.empty() && !files_->rename_file(temporary_, target_)) {
    replace_error_ = errno;
    return false;
  }
  set_unfinished_output(nullptr);
  settled_ = true;
  return true;
}

bool OutputTarget::delete_partial() {
  set_unfinished_output(nullptr);
  settled_ = true;
  return !temporary_.empty() && files_->delete_file(temporary_);
}

}  // namespace vork
