/*
 * Runs OutputTarget on real files in a scratch folder, with a FaultFileSystem passed in to stage
 * failures and foreign owners. The three table tests give each case a fresh folder and file
 * system, open a target, and judge it by what the folder then holds: which names, and which bytes
 * under the output's name. Where a listing is written, write_listing() closes the descriptor
 * before put_in_place() or delete_partial() is called, the order OutputTarget asks for. The last
 * test writes to a real device, which has no temporary file.
 */
#include "platform/output_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "platform/write_all.h"
#include "testing/fault_file_system.h"
#include "testing/scratch_folder.h"

namespace vork {
namespace {

using test::ScratchFolder;

/// A user that is neither the one running the tests nor root.
constexpr uid_t kOtherUser = 4242;

/// The mode bits of `path`; 0 when it cannot be asked.
mode_t mode_of(const std::string& path) {
  struct stat st;
  // The mask drops the file type from st_mode and keeps the permission, set-ID and sticky bits.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

/// Writes `bytes` to the target's descriptor and closes it: true when all went.
bool write_listing(OutputTarget& target, const std::string& bytes) {
  FileDescriptor fd = target.begin();
  // Closing counts as part of writing, since some file systems report a failed write only then.
  return write_all(fd.get(), bytes.data(), bytes.size()) && fd.close();
}

TEST(OutputTarget, RefusesBeforeWritingAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(ScratchFolder&, FaultFileSystem&)> set_up;  ///< around "old.lst", which holds "old"
    const char* name;                                              ///< the output, in the folder
    OutputRefusal refusal;
    // An errno value, or 0 where ownership in a sticky folder is the reason and no call failed.
    int error;
    const char* folder_or_link;  ///< the name folder() or, for a link, link() gives, in the folder
  };
  const Case cases[] = {
      {"a new output where no temporary file can be made",
       [](ScratchFolder&, FaultFileSystem& files) { files.fail_temporary = EACCES; }, "new.lst",
       OutputRefusal::kCannotCreate, EACCES, ""},
      {"a folder by the name", [](ScratchFolder& d, FaultFileSystem&) { ::mkdir(d.path("sub").c_str(), 0700); }, "sub",
       OutputRefusal::kCannotCreate, EISDIR, ""},
      {"an existing output this user may not write",
       [](ScratchFolder&, FaultFileSystem& files) { files.fail_opens = EACCES; }, "old.lst",
       OutputRefusal::kCannotWrite, EACCES, ""},
      {"an existing output where no temporary file can be made",
       [](ScratchFolder&, FaultFileSystem& files) { files.fail_temporary = EROFS; }, "old.lst",
       OutputRefusal::kNoTemporary, EROFS, ""},
      {"another user's file in a sticky folder",
       [](ScratchFolder& d, FaultFileSystem& files) {
         ::chmod(d.path().c_str(), 01755);
         // The test's own user made both the folder and old.lst, so user 4242 owns neither; the
         // sticky bit then forbids the rename.
         files.pretend_user = kOtherUser;
       },
       "old.lst", OutputRefusal::kStickyFolder, 0, ""},
      {"another user's link in a sticky folder anyone may write to",
       [](ScratchFolder& d, FaultFileSystem& files) {
         ::symlink("old.lst", d.path("link.lst").c_str());
         ::chmod(d.path().c_str(), 01777);
         // Only the link changes hands: old.lst, which it points to, stays this user's, so the
         // link alone is at issue.
         files.owners[d.path("link.lst")] = kOtherUser;
       },
       "link.lst", OutputRefusal::kForeignLink, 0, "link.lst"},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    ASSERT_FALSE(dir.path().empty());
    dir.write("old.lst", "old");
    FaultFileSystem files;
    c.set_up(dir, files);
    // Taken after set_up, which may itself add "sub" or "link.lst".
    const std::set<std::string> before = dir.names();
    {
      // The target lives in an inner scope, so the folder is compared after its destructor has run
      // too.
      OutputTarget target(dir.path(c.name), files);
      EXPECT_FALSE(target.is_open()) << c.what;
      EXPECT_EQ(target.refusal(), c.refusal) << c.what;
      EXPECT_EQ(target.error(), c.error) << c.what;
      EXPECT_EQ(target.partial_path(), "") << c.what;
      if (c.refusal == OutputRefusal::kForeignLink) {
        EXPECT_EQ(target.link(), dir.path(c.folder_or_link)) << c.what;
      }
      if (c.refusal != OutputRefusal::kCannotCreate) {
        EXPECT_EQ(target.folder(), dir.path()) << c.what;
      }
    }
    EXPECT_EQ(dir.read("old.lst"), "old") << c.what;
    EXPECT_EQ(dir.names(), before) << c.what;
  }
}

TEST(OutputTarget, ReplacesByRenameKeepingWhatModeItMay) {
  struct Case {
    const char* what;
    bool fail_owner;
    bool fail_mode;
    mode_t previous;
    mode_t expected;
  };
  // In the second case 0666 loses its group digit and becomes 0606, as the new file may belong to
  // a different group. In the third, 0644 cannot be set and the file stays at the narrower 0600.
  const Case cases[] = {
      {"owner and mode kept", false, false, 0640, 0640},
      {"the group cannot be kept: its rights are not handed on", true, false, 0666, 0606},
      {"the mode cannot be set: the temporary file's own", false, true, 0644, 0600},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    ASSERT_FALSE(dir.path().empty());
    // The mode is set by a separate chmod, since the umask could take bits such as 0666's away at
    // creation.
    dir.write("out.lst", "old");
    ::chmod(dir.path("out.lst").c_str(), c.previous);
    FaultFileSystem files;
    files.fail_owner = c.fail_owner;
    files.fail_mode = c.fail_mode;
    OutputTarget target(dir.path("out.lst"), files);
    ASSERT_TRUE(target.is_open()) << c.what;
    EXPECT_NE(target.partial_path(), "") << c.what;
    ASSERT_TRUE(write_listing(target, "new")) << c.what;
    EXPECT_EQ(dir.read("out.lst"), "old") << c.what << ": written in place";
    ASSERT_TRUE(target.put_in_place()) << c.what;
    EXPECT_EQ(dir.read("out.lst"), "new") << c.what;
    EXPECT_EQ(mode_of(dir.path("out.lst")), c.expected) << c.what;
    // The rename used up the temporary name, so a second entry here would be a leftover.
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.lst"}) << c.what;
  }
}

TEST(OutputTarget, AFailedRunLeavesThePreviousOutputAndNoTemporaryFile) {
  enum class End { kRenameFails, kDeleted, kDeletionFails, kNeitherPlacedNorDeleted };
  struct Case {
    const char* what;
    End end;
    bool deleted;  ///< what delete_partial() says
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"the rename fails, then the partial file is deleted", End::kRenameFails, true, {"out.lst"}},
      {"the partial file is deleted", End::kDeleted, true, {"out.lst"}},
      {"the partial file cannot be deleted", End::kDeletionFails, false, {}},
      {"the target goes away unsettled", End::kNeitherPlacedNorDeleted, true, {"out.lst"}},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    ASSERT_FALSE(dir.path().empty());
    dir.write("out.lst", "old");
    FaultFileSystem files;
    files.fail_rename = c.end == End::kRenameFails ? EXDEV : 0;
    std::string temporary;
    {
      OutputTarget target(dir.path("out.lst"), files);
      ASSERT_TRUE(target.is_open()) << c.what;
      // Copied now, because the target is gone by the time the folder is checked.
      temporary = target.partial_path();
      ASSERT_TRUE(write_listing(target, "partial")) << c.what;
      // A failed rename must not settle the target: delete_partial() below still has to find the
      // temporary file and remove it.
      if (c.end == End::kRenameFails) {
        EXPECT_FALSE(target.put_in_place()) << c.what;
        EXPECT_EQ(target.replace_error(), EXDEV) << c.what;
      }
      // Where deletion works and delete_partial() is skipped, the destructor at the end of this
      // scope has to remove the file.
      files.fail_delete = c.end == End::kDeletionFails;
      if (c.end != End::kNeitherPlacedNorDeleted) {
        EXPECT_EQ(target.delete_partial(), c.deleted) << c.what;
      }
    }
    EXPECT_EQ(dir.read("out.lst"), "old") << c.what;
    std::set<std::string> left = c.left;
    // An empty set stands for a leftover temporary file, whose name is known only at run time.
    // From "/d/.out.lst.vork-Ab12Cd" the part after the last slash is kept, to match names().
    if (left.empty()) left = {"out.lst", temporary.substr(temporary.rfind('/') + 1)};
    EXPECT_EQ(dir.names(), left) << c.what;
  }
}

TEST(OutputTarget, WritesADeviceDirectlyAndNeverDeletesIt) {
  FaultFileSystem files;
  OutputTarget target("/dev/null", files);
  ASSERT_TRUE(target.is_open());
  EXPECT_EQ(target.partial_path(), "");
  EXPECT_TRUE(write_listing(target, "bytes"));
  EXPECT_FALSE(target.delete_partial());
  // With nothing to rename this still succeeds, so a caller need not treat a device differently.
  EXPECT_TRUE(target.put_in_place());
  EXPECT_EQ(::access("/dev/null", F_OK), 0);
}

}  // namespace
}  // namespace vork
