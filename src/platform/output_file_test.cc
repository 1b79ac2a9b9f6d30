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

/// The bytes of a memory file from its start.
std::string contents(const FileDescriptor& file) {
  std::string bytes(static_cast<std::size_t>(::lseek(file.get(), 0, SEEK_END)), '\0');
  EXPECT_EQ(::pread(file.get(), bytes.data(), bytes.size(), 0), static_cast<long>(bytes.size()));
  return bytes;
}

TEST(OutputFile, BlocksKeepTheirPlaceAmongBufferedWrites) {
  // A block large enough to be written where it stands comes after what was
  // buffered before it and before what is buffered after it; a small one is
  // buffered with the rest.
  const std::string large(OutputFile::kStraightBytes, 'L');
  const std::string small(OutputFile::kStraightBytes - 1, 's');
  const FileDescriptor file = test::memory_file("");
  ASSERT_TRUE(file.is_open());
  SystemFileSystem system;
  const StopToken never;
  OutputFile output(FileDescriptor(::dup(file.get())), system, never);
  output.write("head ");
  output.write_block(large);
  output.write(" middle ");
  output.write_block(small);
  output.write_block(large);
  output.write(" tail");
  ASSERT_TRUE(output.close());
  EXPECT_EQ(contents(file), "head " + large + " middle " + small + large + " tail");
  EXPECT_EQ(output.bytes_written(), static_cast<std::int64_t>(contents(file).size()));

  // A block the system refuses part of: the failure is kept, and nothing after it is written.
  const FileDescriptor full_file = test::memory_file("");
  ASSERT_TRUE(full_file.is_open());
  FaultFileSystem full;
  full.fail_writes_after = 10;
  OutputFile failing(FileDescriptor(::dup(full_file.get())), full, never);
  failing.write("0123");
  failing.write_block(large);
  EXPECT_TRUE(failing.failed());
  failing.write_block(large);
  EXPECT_FALSE(failing.close());
  EXPECT_EQ(failing.error(), ENOSPC);
  EXPECT_EQ(contents(full_file), "0123" + large.substr(0, 6));
}

}  // namespace
}  // namespace vork
