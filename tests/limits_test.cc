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

/// The status the dynamic loader exits with when it cannot map the program.
constexpr int kLoaderFailed = 127;

/// A listing of at least `bytes` bytes of entries with a continuation line each.
std::string listing_of(std::size_t bytes) {
  return files_of_the_week({"A good file, number ", true, "with a second line of text"}, -1, bytes);
}

/// Runs vork with `args` under `prlimit_args`, with the signals as a shell
/// leaves them: a write past the file-size limit raises SIGXFSZ.
RunResult run_limited(const std::vector<std::string>& prlimit_args, const std::vector<std::string>& args) {
  std::vector<std::string> all = prlimit_args;
  all.emplace_back(VORK_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  return run_program(kPrlimit, all);
}

/// Runs vork as run_limited does, with `env` (NAME=value) set and its
/// standard error into `error_path`.
RunResult run_limited_with(const std::vector<std::string>& env, const std::string& error_path,
                           const std::vector<std::string>& prlimit_args, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-c", "e=$1; shift; exec \"$@\" 2>\"$e\"", "sh", error_path, "/usr/bin/env"};
  all.insert(all.end(), env.begin(), env.end());
  all.emplace_back(kPrlimit);
  all.insert(all.end(), prlimit_args.begin(), prlimit_args.end());
  all.emplace_back(VORK_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  return run_program("/bin/sh", all);
}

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
    EXPECT_EQ(run.status, kExitWriteError) << run.output;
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
  EXPECT_EQ(run.status, kExitBreak) << run.output;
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
    const RunResult run =
        run_limited({"--as=" + std::to_string(limit)}, {dir.path("in.lst"), dir.path("out.lst"), "-q"});
    EXPECT_EQ(run.signal, 0) << "no limit may end the run by a signal";
    if (run.status == kExitOk) {
      completed = true;
    } else if (run.status == kLoaderFailed && run.output.empty()) {
      // Too small for the program to be loaded at all: the loader says why
      // (a library or its thread data that does not fit) and vork never ran,
      // so it wrote nothing, not even an empty output.
      EXPECT_NE(run.errors, "");
      EXPECT_EQ(names_in(dir.dir()), std::vector<std::string>{"in.lst"});
    } else if (run.output.find("Low on memory!\n") != std::string::npos) {
      ++low_memory_runs;
      EXPECT_EQ(run.status, kExitRunBufferMemory) << run.output;
      EXPECT_EQ(run.output, "Low on memory!\n");
      EXPECT_EQ(names_in(dir.dir()), std::vector<std::string>{"in.lst"});
    } else {
      // Anything else must be the pass aborted for memory, with its message.
      ++aborted_runs;
      EXPECT_EQ(run.status, kExitPassMemory) << run.output << run.errors;
      EXPECT_TRUE(run.output.ends_with("Not enough memory to allocate buffer.  Aborting!  " + std::string(kDeleted)))
          << run.output;
      EXPECT_EQ(names_in(dir.dir()), std::vector<std::string>{"in.lst"});
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(low_memory_runs, 0) << "no limit fell between loading the program and taking its buffers";
  std::printf("limits tried: %d refused the buffers, %d aborted the pass\n", low_memory_runs, aborted_runs);
}

TEST(Limits, AVeryLongEntryIsReflowedInBoundedMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer needs far more address space than any limit here allows";
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  // One entry with 60 MB of continuation lines: word wrap writes the words
  // gathered so far whenever its buffer grows long, so a 40 MB limit holds.
  ScratchDir dir;
  std::string input = entry("HUGE.ZIP", "1", "the start") + "\r\n";
  const std::string word(60'000, 'x');
  const std::string line = continuation(word) + "\r\n";
  std::string expected = entry("HUGE.ZIP", "1", "the start");
  {
    std::string big;
    big.reserve(1000 * line.size());
    for (int i = 0; i < 1000; ++i) big += line;
    input += big;
    for (int i = 0; i < 1000; ++i) expected += "\r\n" + continuation(word);
    expected += "\r\n";
  }
  write_file(dir.path("in.lst"), input);
  write_file(dir.path("out.lst"), kPrevious);
  const RunResult run = run_limited({"--as=40000000"}, {dir.path("in.lst"), dir.path("out.lst"), "-w", "-q"});
  EXPECT_EQ(run.status, kExitOk) << run.output;
  EXPECT_TRUE(read_file(dir.path("out.lst")) == expected);
}

TEST(Limits, AListCutForMemoryIsReportedOnStandardError) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer needs far more address space than any limit here allows";
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  // The entry that would drop the advertisement comes last in the file, so a
  // cut list misses it and the advertisement stays in the output, as a batch
  // job that hides the console would never notice but for standard error.
  ScratchDir dir;
  write_file(dir.path("in.lst"), "Files\r\n" + entry("GAME.ZIP", "1000", "A game") + "\r\n" +
                                     continuation("Call the Rusty Nail today") + "\r\n");
  constexpr int kEntries = 150'000;
  std::string list;
  for (int i = 0; i < kEntries - 1; ++i) list += "unwanted phrase number " + std::to_string(i) + "\r\n";
  list += "rusty nail\r\n";
  write_file(dir.path("list.txt"), list);
  // The lowest limit under which the run completes leaves no room for the
  // whole list.
  for (long limit = 8L << 20; limit <= 128L << 20; limit += 1 << 20) {
    SCOPED_TRACE("--as=" + std::to_string(limit));
    const RunResult run = run_limited_with({}, dir.path("err.txt"), {"--as=" + std::to_string(limit)},
                                           {dir.path("in.lst"), dir.path("out.lst"), "-q", "-0", dir.path("list.txt")});
    if (run.status != kExitOk) continue;
    const std::string error = read_file(dir.path("err.txt"));
    unsigned long kept = 0, entries = 0;
    ASSERT_EQ(std::sscanf(error.c_str(), "vork: low on memory: the STRIPDIZ list was cut to %lu of %lu entries\n",
                          &kept, &entries),
              2)
        << error;
    EXPECT_EQ(error, "vork: low on memory: the STRIPDIZ list was cut to " + std::to_string(kept) + " of " +
                         std::to_string(kEntries) + " entries\n");
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, static_cast<unsigned long>(kEntries));
    // The console and the status are those of any cut list.
    EXPECT_NE(run.output.find("Warning:  Low on memory!\n"), std::string::npos) << run.output;
    EXPECT_NE(read_file(dir.path("out.lst")).find("Rusty Nail"), std::string::npos);
    return;
  }
  ADD_FAILURE() << "no limit let the run complete";
}

TEST(Limits, ThreadsThatDoNotFitInTheAddressSpaceGiveWayToFewer) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer needs far more address space than any limit here allows";
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  // Four threads take three stacks of 8 MiB (set here, whatever the shell's
  // ulimit -s) besides their chunks. From the lowest limit under which the
  // single pass runs up to well past where all four fit, every run with four
  // threads asked for must complete as the single pass does: on as many as
  // fit, down to the single pass itself, never with a status of its own.
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing_of(400'000));
  const std::vector<std::string> args = {dir.path("in.lst"), dir.path("out.lst"), "-p", "-q"};
  const std::string err = dir.path("err.txt");
  const RunResult single = run_limited_with({"VORK_THREADS=1"}, err, {}, args);
  ASSERT_EQ(single.status, kExitOk) << single.output;
  const std::string expected = read_file(dir.path("out.lst"));
  constexpr long kStep = 256 << 10;
  long lowest = 4L << 20;
  for (; lowest <= 64L << 20; lowest += kStep) {
    if (run_limited_with({"VORK_THREADS=1"}, err, {"--as=" + std::to_string(lowest)}, args).status == kExitOk) break;
  }
  ASSERT_LE(lowest, 64L << 20) << "the single pass ran under no limit tried";
  for (long limit = lowest; limit <= lowest + (40L << 20); limit += kStep) {
    SCOPED_TRACE("--as=" + std::to_string(limit));
    ::unlink(dir.path("out.lst").c_str());
    const RunResult run =
        run_limited_with({"VORK_THREADS=4"}, err, {"--as=" + std::to_string(limit), "--stack=8388608"}, args);
    ASSERT_EQ(run.status, kExitOk) << run.output;
    EXPECT_EQ(without_elapsed(run.output), without_elapsed(single.output));
    ASSERT_EQ(read_file(dir.path("out.lst")), expected);
  }
}

TEST(Limits, RefusedBuffersEndTheRunBeforeTheOutputExists) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing_of(2000));
  const RunResult run = run_vork_seam({fail_run_buffers()}, {dir.path("in.lst"), dir.path("out.lst")});
  EXPECT_EQ(run.status, kExitRunBufferMemory);
  EXPECT_EQ(run.output, "Low on memory!\n");
  EXPECT_FALSE(file_exists(dir.path("out.lst")));
}

}  // namespace
}  // namespace vork::test
