#include "driver/abort.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "testing/fault_file_system.h"
#include "testing/memory_file.h"
#include "testing/scratch_folder.h"

namespace vork {
namespace {

/// What an aborted run wrote to its report, and which files its folder holds after.
struct Aborted {
  std::string report;
  std::set<std::string> left;
};

/// Aborts a run that wrote "partial" to `out.lst` beside a previous one
/// holding "old", deleting through `files`; with `device`, a run that writes
/// to /dev/null.
Aborted abort_in(test::ScratchFolder& dir, FaultFileSystem& files, bool device) {
  dir.write("out.lst", "old");
  const FileDescriptor report_file = test::memory_file("");
  EXPECT_TRUE(report_file.is_open());
  Console report(report_file.get(), false, false);
  Console errors = Console::silent();
  Consoles consoles{report, errors};
  const StopToken never;
  OutputTarget target(device ? "/dev/null" : dir.path("out.lst"), files);
  EXPECT_TRUE(target.is_open());
  OutputFile output(target.begin(), files, never);
  output.write("partial");
  const SavedOutput saved{"out.lst", &output, &target};
  EXPECT_EQ(abort_run(consoles, saved, "\nStopped.", "the reason", kExitWriteError), kExitWriteError);
  report.flush();
  Aborted aborted;
  aborted.report.resize(static_cast<std::size_t>(::lseek(report_file.get(), 0, SEEK_END)));
  EXPECT_EQ(::pread(report_file.get(), aborted.report.data(), aborted.report.size(), 0),
            static_cast<ssize_t>(aborted.report.size()));
  aborted.left = dir.names();
  return aborted;
}

TEST(AbortRun, DeletesThePartialOutputOrSaysItCouldNot) {
  struct Case {
    const char* what;
    bool fail_delete;
    bool device;
    const char* report;
    std::size_t files_left;  ///< in the folder, the previous output counted
  };
  const Case cases[] = {
      {"deleted", false, false, "\nStopped.(partial output file deleted)\n", 1},
      {"the deletion fails", true, false, "\nStopped.(error deleting partial file)\n", 2},
      {"a device is not ours to delete", false, true, "\nStopped.\n", 1},
  };
  for (const Case& c : cases) {
    test::ScratchFolder dir;
    ASSERT_FALSE(dir.path().empty());
    FaultFileSystem files;
    files.fail_delete = c.fail_delete;
    const Aborted aborted = abort_in(dir, files, c.device);
    EXPECT_EQ(aborted.report, c.report) << c.what;
    EXPECT_EQ(aborted.left.size(), c.files_left) << c.what;
    EXPECT_EQ(aborted.left.count("out.lst"), 1u) << c.what;
    EXPECT_EQ(dir.read("out.lst"), "old") << c.what;
  }
}

}  // namespace
}  // namespace vork
