#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "testing/fault_file_system.h"
#include "testing/memory_file.h"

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

}  // namespace
}  // namespace vork
