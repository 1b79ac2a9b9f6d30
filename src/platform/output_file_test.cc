#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "testing/fault_file_system.h"
#include "testing/memory_file.h"
#include "testing/scratch_folder.h"

namespace vork {
namespace {

/// A new file at `path`, open for writing.
FileDescriptor new_file(const std::string& path) {
  return FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
}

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
  // out, by the writes themselves or by another thread, every byte still
  // arrives once, in order, and the count is right.
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "started by another thread" : "started by the writes");
    const test::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.path("out.lst");
    SystemFileSystem system;
    const StopToken never;
    std::string expected;
    {
      OutputFile output(new_file(path), system, never);
      output.start_writeback_elsewhere(elsewhere);
      std::atomic<bool> done{false};
      std::thread starter;
      if (elsewhere) {
        starter = std::thread([&] {
          while (!done.load()) output.start_due_writeback();
        });
      }
      for (int block = 0; expected.size() <= 2 * OutputFile::kWritebackBytes; ++block) {
        const std::string bytes(OutputFile::kBufferSize / 3 + static_cast<std::size_t>(block % 7),
                                static_cast<char>('a' + block % 26));
        output.write(bytes);
        expected += bytes;
      }
      done.store(true);
      if (starter.joinable()) starter.join();
      ASSERT_TRUE(output.close());
      EXPECT_EQ(output.bytes_written(), static_cast<std::int64_t>(expected.size()));
    }
    EXPECT_EQ(folder.read("out.lst"), expected);
  }
}

/// The real system, keeping the size of every write(2).
class WriteSizes : public SystemFileSystem {
 public:
  long write(int fd, const char* data, std::size_t size) override {
    sizes.push_back(size);
    return SystemFileSystem::write(fd, data, size);
  }
  std::vector<std::size_t> sizes;
};

TEST(OutputFile, WritesWholeBuffersUpToTheLast) {
  // Pieces of every kind of size, smaller and larger than the buffer: each
  // write(2) but the last is of whole buffers, and every byte arrives once,
  // in order.
  constexpr std::size_t kBuffer = OutputFile::kBufferSize;
  const test::ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path("out.lst");
  WriteSizes system;
  const StopToken never;
  std::string expected;
  {
    OutputFile output(new_file(path), system, never);
    for (const std::size_t size : {std::size_t{100}, kBuffer / 3, kBuffer - 100, kBuffer, 2 * kBuffer + 7,
                                   std::size_t{1}, 3 * kBuffer, kBuffer / 2, std::size_t{5}}) {
      const std::string bytes(size, static_cast<char>('a' + expected.size() % 26));
      output.write(bytes);
      expected += bytes;
    }
    ASSERT_TRUE(output.close());
  }
  EXPECT_EQ(folder.read("out.lst"), expected);
  ASSERT_FALSE(system.sizes.empty());
  for (std::size_t i = 0; i + 1 < system.sizes.size(); ++i) {
    EXPECT_EQ(system.sizes[i] % kBuffer, 0u) << "write " << i << " of " << system.sizes[i] << " bytes";
  }
  EXPECT_EQ(expected.size() % kBuffer, system.sizes.back() % kBuffer);
}

}  // namespace
}  // namespace vork
