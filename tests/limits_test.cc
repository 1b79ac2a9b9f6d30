// Runs under real resource limits: a file-size limit that makes the output's
// writes fail, and an address-space limit that leaves no room for the run's
// buffers. None of them may crash vork, leave a partial output behind or
// touch a previous output.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

constexpr const char* kDeleted = "(partial output file deleted)\n";
constexpr const char* kPrlimit = "/usr/bin/prlimit";

/// A listing of at least `bytes` bytes of entries with a continuation line each.
std::string listing_of(std::size_t bytes) {
  std::string text = "Files of the week\r\n";
  for (int i = 0; text.size() < bytes; ++i) {
    text += entry("FILE" + std::to_string(i) + ".ZIP", std::to_string(1000 + i), "A good file, number " +
                  std::to_string(i)) + "\r\n";
    text += continuation("with a second line of text") + "\r\n";
  }
  return text;
}

/// Runs vork with `args` under `prlimit_args`, with the signals as a shell
/// leaves them: a write past the file-size limit raises SIGXFSZ.
RunResult run_limited(const std::vector<std::string>& prlimit_args, const std::vector<std::string>& args) {
  std::vector<std::string> all = prlimit_args;
  all.emplace_back(VORK_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  return run_program(kPrlimit, all);
}

/// Last night's listing, which no failed run may touch.
constexpr const char* kPrevious = "last night's listing\r\n";

TEST(Limits, WriteFailingAtTheFileSizeLimitDeletesThePartialOutput) {
  // The signal of the limit does not end vork: the write fails, and the run
  // ends as after any failed write.
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  struct Case {
    std::size_t listing_bytes;  ///< the output is a little smaller than this
    const char* limit;          ///< bytes the output may hold
  };
  // Under the writer's buffer, the first write is the one at the close; far
  // over it, writes fail in the middle of the pass.
  const Case cases[] = {{13'000, "4096"}, {1'500'000, "600000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.listing_bytes) + " bytes, limit " + c.limit);
    ScratchDir dir;
    write_file(dir.path("in.lst"), listing_of(c.listing_bytes));
    write_file(dir.path("out.lst"), kPrevious);
    const RunResult run =
        run_limited({std::string("--fsize=") + c.limit}, {dir.path("in.lst"), dir.path("out.lst"), "-q"});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 13) << run.output;
    EXPECT_NE(run.output.find("Unable to write \""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(kDeleted), std::string::npos) << run.output;
    EXPECT_EQ(read_file(dir.path("out.lst")), kPrevious);
    EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", "out.lst"}));
  }
}

TEST(Limits, BreakDuringTheLastFlushIsABreak) {
  // All of the output fits in the writer's buffer, so the only write is the
  // one at the close, which blocks on a FIFO whose reader never reads.
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing_of(200'000));
  const std::string fifo = dir.path("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Process vork(VORK_BINARY, {dir.path("in.lst"), fifo, "-q"}, false);
  const int reader = ::open(fifo.c_str(), O_RDONLY);  // lets vork open the FIFO, then reads nothing
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(vork.wait_for_output("Status: ", 10.0));
  // The pipe's 64 KiB fill at once; give the close time to block on the rest.
  ::usleep(200'000);
  vork.send(SIGINT);
  const RunResult run = vork.finish();
  ::close(reader);
  EXPECT_EQ(run.status, 11) << run.output;
  EXPECT_NE(run.output.find("Ctrl-break detected.  Aborting!  \n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Unable to write"), std::string::npos) << run.output;
  EXPECT_TRUE(file_exists(fifo));  // a FIFO is never deleted
}

TEST(Limits, AddressSpaceTooSmallForTheBuffersTouchesNoFile) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer needs far more address space than any limit here allows";
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing_of(20'000));
  // Step the limit up from where the program cannot even be loaded to where
  // the run completes. In between, the buffers are refused: the run must say
  // so before the output exists, or, for what the pass takes itself, abort
  // and delete the output; never crash, never leave a partial file.
  int low_memory_runs = 0;
  int aborted_runs = 0;
  bool completed = false;
  for (long limit = 4L << 20; limit <= 64L << 20 && !completed; limit += 16 << 10) {
    SCOPED_TRACE("--as=" + std::to_string(limit));
    const RunResult run = run_limited({"--as=" + std::to_string(limit)},
                                      {dir.path("in.lst"), dir.path("out.lst"), "-q"});
    if (run.status == 0) {
      completed = true;
    } else if (run.output.find("Low on memory!\n") != std::string::npos) {
      ++low_memory_runs;
      EXPECT_EQ(run.status, 9) << run.output;
      EXPECT_EQ(run.output, "Low on memory!\n");
      EXPECT_EQ(names_in(dir.dir()), std::vector<std::string>{"in.lst"});
    } else if (!run.output.empty()) {
      ++aborted_runs;
      EXPECT_EQ(run.status, 9) << run.output;
      EXPECT_TRUE(run.output.ends_with("Not enough memory to allocate buffer.  Aborting!  " + std::string(kDeleted)))
          << run.output;
      EXPECT_EQ(names_in(dir.dir()), std::vector<std::string>{"in.lst"});
    } else {
      // Too small for the program to be loaded at all: it never ran, so it
      // wrote nothing, not even an empty output.
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(names_in(dir.dir()), std::vector<std::string>{"in.lst"});
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(low_memory_runs, 0) << "no limit fell between loading the program and taking its buffers";
  std::printf("limits tried: %d refused the buffers, %d aborted the pass\n", low_memory_runs, aborted_runs);
}

TEST(Limits, AddressSpaceTooSmallForAWordWrapBufferAbortsTheRun) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer needs far more address space than any limit here allows";
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  // One entry whose 60 MB of continuation lines all go into its word-wrap
  // buffer, which cannot grow that far under a 40 MB limit.
  ScratchDir dir;
  std::string input = entry("HUGE.ZIP", "1", "the start") + "\r\n";
  const std::string line = continuation(std::string(60'000, 'x')) + "\r\n";
  {
    std::string big;
    big.reserve(1000 * line.size());
    for (int i = 0; i < 1000; ++i) big += line;
    input += big;
  }
  write_file(dir.path("in.lst"), input);
  write_file(dir.path("out.lst"), kPrevious);
  const RunResult run =
      run_limited({"--as=40000000"}, {dir.path("in.lst"), dir.path("out.lst"), "-w", "-q"});
  EXPECT_EQ(run.status, 9) << run.output;
  EXPECT_NE(run.output.find("\n\nNot enough memory to allocate buffer.  Aborting!  (partial output file deleted)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(read_file(dir.path("out.lst")), kPrevious);
  EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", "out.lst"}));
}

TEST(Limits, RefusedBuffersEndTheRunBeforeTheOutputExists) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing_of(2000));
  const RunResult run = run_vork_seam({"--fail-run-buffers"}, {dir.path("in.lst"), dir.path("out.lst")});
  EXPECT_EQ(run.status, 9);
  EXPECT_EQ(run.output, "Low on memory!\n");
  EXPECT_FALSE(file_exists(dir.path("out.lst")));
}

}  // namespace
}  // namespace vork::test
