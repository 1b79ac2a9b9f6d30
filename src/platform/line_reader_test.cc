#include "platform/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"
#include "testing/fault_file_system.h"
#include "testing/memory_file.h"

namespace vork {
namespace {

TEST(LineReader, GivesUpOnAStopWhereItWouldBlockAndReportsAFailedRead) {
  // A pipe that nobody writes to: without the stop the read would wait forever.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const FileDescriptor read_end(ends[0]);
  const FileDescriptor write_end(ends[1]);
  SystemFileSystem system;
  StopToken stop;
  stop.request_stop();
  LineReader blocked(read_end.get(), system, stop);
  EXPECT_EQ(blocked.read_line().result, LineReader::Result::kInterrupted);
  EXPECT_EQ(blocked.error(), EINTR);

  // A regular file never blocks: a failed read is an error, not a stop.
  const FileDescriptor file = test::memory_file("first line\nsecond");
  ASSERT_TRUE(file.is_open());
  FaultFileSystem failing;
  failing.fail_reads_after = 0;
  const StopToken never;
  LineReader reader(file.get(), failing, never);
  EXPECT_EQ(reader.read_line().result, LineReader::Result::kError);
  EXPECT_EQ(reader.error(), EIO);
}

}  // namespace
}  // namespace vork
