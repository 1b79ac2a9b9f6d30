#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "testing/fault_file_system.h"
#include "testing/memory_file.h"
#include "testing/scratch_folder.h"

namespace vork {
namespace {

TEST(OutputFile, KeepsTheFirstFailedWriteButNotAStop) {
  // A write the system refuses: its errno is kept, and so is the failure.
  const FileDescriptor file = test::memory_file("");
  ASSERT_TRUE(file.is_open());
  FaultFileSystem full;
  full.fail_writes_after = 10;
  const StopToken never;
  OutputFile output(FileDescriptor(::dup(file.get())), full, never);
  output.write(std::string(OutputFile::kBufferSize + 1, 'x'));
  EXPECT_FALSE(output.close());
  EXPECT_EQ(output.error(), ENOSPC);
  EXPECT_EQ(::lseek(file.get(), 0, SEEK_END), 10);

  // A pipe that nobody reads, full: a stop ends the wait, and no error is kept.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  const FileDescriptor read_end(ends[0]);
  while (::write(ends[1], "x", 1) == 1) {
  }
  SystemFileSystem system;
  StopToken stop;
  stop.request_stop();
  OutputFile stopped(FileDescriptor(ends[1]), system, stop);
  stopped.write("more");
  EXPECT_FALSE(stopped.close());
  EXPECT_EQ(stopped.error(), 0);
}

TEST(OutputFile, StartingTheWritingOutChangesNoByte) {
  // Past the size at which the system is asked to start writing the file
  // out, every byte still arrives once, in order, and the count is right.
  const test::ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path("out.lst");
  SystemFileSystem system;
  const StopToken never;
  std::string expected;
  {
    OutputFile output(FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)), system, never);
    for (int block = 0; expected.size() <= 2 * OutputFile::kWritebackBytes; ++block) {
      const std::string bytes(OutputFile::kBufferSize / 3 + static_cast<std::size_t>(block % 7),
                              static_cast<char>('a' + block % 26));
      output.write(bytes);
      expected += bytes;
    }
    ASSERT_TRUE(output.close());
    EXPECT_EQ(output.bytes_written(), static_cast<std::int64_t>(expected.size()));
  }
  EXPECT_EQ(folder.read("out.lst"), expected);
}

}  // namespace
}  // namespace vork
