// Ending a run that cannot finish: the break key at every stage of a run, a
// full device, a failing read and a failing deletion, on the real binary.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

constexpr const char* kBreak = "\n         Ctrl-break detected.  Aborting!  ";

/// The status line as written off a terminal, where it waits for its completion.
constexpr const char* kStatus = "                              Status: ";

/// A small listing: a header line and `entries` entries with a continuation line each.
std::string small_listing(int entries) {
  return files_of_the_week({"A @X0Fgood file number ", true, "with a second line of text"}, entries);
}

/// A listing of at least `bytes` bytes: one block of entries repeated.
std::string large_listing(std::size_t bytes) {
  std::string block;
  for (int i = 0; i < 1000; ++i) {
    block += entry("FILE" + std::to_string(i) + ".ZIP", "123456", "Game of the year number " + std::to_string(i)) +
             "\r\n" + continuation("more text for it, and still more") + "\r\n";
  }
  std::string text = "Header line\r\n";
  text.reserve(bytes + block.size() + 16);
  while (text.size() < bytes) text += block;
  return text;
}

/// `text` with its ASCII letters in upper case, as the messages show file names.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; });
  return text;
}

/// What a failed run leaves beside its input in.lst: nothing, or, when its
/// deletion failed (`stays`), the temporary file of out.lst; never out.lst.
void expect_partial_left(const ScratchDir& dir, bool stays) {
  const std::vector<std::string> names = names_in(dir.dir());
  if (!stays) {
    EXPECT_EQ(names, std::vector<std::string>{"in.lst"});
    return;
  }
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(is_temporary_of(names[0], "out.lst")) << names[0];
  EXPECT_EQ(names[1], "in.lst");
}

TEST(BreakKey, AbortsARunningListingUnderATerminal) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), large_listing(120u << 20));
  Process vork(VORK_BINARY, {dir.path("in.lst"), dir.path("out.lst")}, /*pty=*/true);
  // The first redraw of the percentage: the listing is being processed.
  ASSERT_TRUE(vork.wait_for_output("Status: 00.00%\b\b\b\b\b\b", 20));
  vork.send(SIGINT);
  RunResult r = vork.finish();

  EXPECT_EQ(r.status, kExitBreak);
  EXPECT_FALSE(file_exists(dir.path("out.lst")));
  EXPECT_EQ(r.output.rfind(kCursorHide, 0), 0u) << "the cursor is hidden before anything else";
  // The status line with its redraws, then the message on the next line, then the cursor.
  const std::string status = "\r\n                              Status: 00.00%";
  std::size_t at = r.output.find(status);
  ASSERT_NE(at, std::string::npos) << r.output;
  at += status.size();
  while (r.output.compare(at, 6, "\b\b\b\b\b\b") == 0 && is_percentage(r.output.substr(at + 6, 6))) at += 12;
  EXPECT_EQ(r.output.substr(at),
            "\r\n         Ctrl-break detected.  Aborting!  (partial output file deleted)\r\n"
            "vork: interrupted by the break key\r\n\x1b[?25h");
}

TEST(BreakKey, AtARandomMomentEitherAbortsOrCompletes) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), large_listing(16u << 20));
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run_vork({dir.path("in.lst"), dir.path("ref.lst")}).status, kExitOk);
  double run_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::string reference = read_file(dir.path("ref.lst"));

  // A fixed seed, printed, so that a failing run can be repeated as it was.
  constexpr unsigned seed = 19941;
  std::printf("random breaks: seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> delay_ms(1.0, run_ms * 1.3 + 2.0);
  int aborted = 0;
  for (int i = 0; i < 10; ++i) {
    std::string out = dir.path("out" + std::to_string(i) + ".lst");
    Process vork(VORK_BINARY, {dir.path("in.lst"), out}, /*pty=*/false);
    ASSERT_TRUE(vork.wait_for_output(kStatus, 10));
    double delay = delay_ms(random);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay));
    vork.send(SIGINT);
    RunResult r = vork.finish();
    SCOPED_TRACE("break after " + std::to_string(delay) + " ms");
    if (r.status == kExitBreak) {
      ++aborted;
      EXPECT_FALSE(file_exists(out));
      EXPECT_TRUE(r.output.ends_with(std::string(kStatus) + kBreak + kDeleted)) << r.output;
    } else {
      EXPECT_EQ(r.status, kExitOk) << "signal " << r.signal;
      EXPECT_TRUE(read_file(out) == reference) << "the output of a run that ended with 0 is incomplete";
      EXPECT_NE(r.output.find("New Filesize  : " + std::to_string(reference.size())), std::string::npos) << r.output;
    }
  }
  std::printf("random breaks: %d of 10 aborted (a run takes %.0f ms)\n", aborted, run_ms);
}

TEST(BreakKey, WhileBlockedOnTheInputDeletesOrReportsTheFailedDeletion) {
  struct Case {
    std::vector<std::string> seams;
    const char* outcome;
    bool file_stays;
  };
  const Case cases[] = {
      {{}, kDeleted, false},
      {{"--fail-delete"}, kNotDeleted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    ScratchDir dir;
    HeldFifo input(dir.path("in.lst"));
    std::vector<std::string> args = c.seams;
    args.insert(args.end(), {"--", dir.path("in.lst"), dir.path("out.lst")});
    Process vork(VORK_SEAM_BINARY, args, /*pty=*/false);
    input.write(small_listing(20));
    ASSERT_TRUE(vork.wait_for_output(kStatus, 10));
    // All the lines so far are processed: vork waits for more of the input.
    ASSERT_TRUE(wait_for_syscall(vork.pid(), kWaitForInput, -1, 10));
    vork.send(SIGINT);
    RunResult r = vork.finish();

    EXPECT_EQ(r.status, kExitBreak);
    EXPECT_TRUE(r.output.ends_with(std::string(kStatus) + kBreak + c.outcome)) << r.output;
    expect_partial_left(dir, c.file_stays);
  }
}

TEST(BreakKey, WhileTheOutputIsBeingWrittenAbortsWithTheBreakStatus) {
  // The output is a FIFO nobody reads: vork blocks writing it, during the
  // listing when the output outgrows its buffer, or in the closing flush.
  // Either way the output is incomplete, so the break key aborts the run; a
  // FIFO is not deleted, and the outcome is a bare line end.
  struct Case {
    const char* name;
    int entries;
  };
  const Case cases[] = {
      {"blocked in the closing flush", 4000},
      {"blocked in the middle of the listing", 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.path("in.lst"), small_listing(c.entries));
    HeldFifo output(dir.path("out.fifo"));
    Process vork(VORK_BINARY, {dir.path("in.lst"), dir.path("out.fifo")}, /*pty=*/false);
    ASSERT_TRUE(vork.wait_for_output(kStatus, 10));
    ASSERT_TRUE(wait_for_syscall(vork.pid(), 1, -1, 10));  // a write that cannot go on
    vork.send(SIGINT);
    std::string where;
    if (!ends_within(vork.pid(), 2, where)) {
      ADD_FAILURE() << "still running 2 s after the break key, in the system call " << where;
      vork.send(SIGINT);  // the key pressed a second time
      if (!ends_within(vork.pid(), 2, where)) {
        ADD_FAILURE() << "still running after a second break, in the system call " << where;
        continue;  // the process is killed when `vork` goes
      }
    }
    RunResult r = vork.finish();

    EXPECT_EQ(r.status, kExitBreak);
    EXPECT_TRUE(r.output.ends_with(std::string(kStatus) + kBreak + "\n")) << r.output;
    EXPECT_TRUE(file_exists(dir.path("out.fifo")));
  }
}

TEST(BreakKey, WhileTheListLoadsShowsTheCursorAndEndsBySignal) {
  // The break key and SIGTERM alike, with and without a previous output:
  // the temporary output goes, a previous one stays as it was.
  for (int sig : {SIGINT, SIGTERM}) {
    for (bool previous : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (previous ? ", previous output" : ", no previous output"));
      ScratchDir dir;
      write_file(dir.path("in.lst"), small_listing(3));
      if (previous) write_file(dir.path("out.lst"), "last night's listing\r\n");
      HeldFifo list(dir.path("strip.diz"));
      Process vork(VORK_BINARY, {dir.path("in.lst"), dir.path("out.lst"), "-5", dir.path("strip.diz")}, /*pty=*/true);
      list.write("SHAREWARE VERSION\nUPLOADED BY\n");
      ASSERT_TRUE(vork.wait_for_output("1:5", 10));
      // The list is read as far as it goes: vork waits for the rest of it.
      ASSERT_TRUE(wait_for_syscall(vork.pid(), kWaitForInput, -1, 10));
      vork.send(sig);
      RunResult r = vork.finish();

      EXPECT_EQ(r.signal, sig);
      EXPECT_EQ(r.status, -1);
      EXPECT_EQ(r.output.rfind(kCursorHide, 0), 0u);
      EXPECT_TRUE(r.output.ends_with(kCursorShow)) << r.output;
      EXPECT_EQ(r.output.find("Status:"), std::string::npos);
      EXPECT_EQ(r.output.find("Aborting"), std::string::npos);
      const std::vector<std::string> left = previous ? std::vector<std::string>{"in.lst", "out.lst", "strip.diz"}
                                                     : std::vector<std::string>{"in.lst", "strip.diz"};
      EXPECT_EQ(names_in(dir.dir()), left);
      if (previous) {
        EXPECT_EQ(read_file(dir.path("out.lst")), "last night's listing\r\n");
      }
    }
  }
}

TEST(BreakKey, AfterTheOutputIsInPlaceChangesNothing) {
  // vork reads its listing from a FIFO and writes its console into a pipe of
  // one page that the test fills up, so that the end-of-run report blocks in
  // its write: the signal then lands while the output is complete and in
  // place. The report is finished and the run ends with status 0, after the
  // break key and SIGTERM alike.
  ScratchDir dir;
  std::string listing = small_listing(30);
  write_file(dir.path("copy.lst"), listing);
  ASSERT_EQ(run_vork({dir.path("copy.lst"), dir.path("ref.lst")}).status, kExitOk);
  std::string reference = read_file(dir.path("ref.lst"));

  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    HeldFifo input(dir.path("in.lst"));
    int console[2];
    ASSERT_EQ(::pipe2(console, O_CLOEXEC), 0);
    ASSERT_GT(::fcntl(console[1], F_SETPIPE_SZ, 4096), 0);
    std::string program = VORK_BINARY;
    std::string in = dir.path("in.lst");
    std::string out = dir.path("out.lst");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(console[1], STDOUT_FILENO);
      int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, STDIN_FILENO);
      ::execl(program.c_str(), program.c_str(), in.c_str(), out.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::string seen;
    auto read_console = [&](int ms) {
      struct pollfd p = {console[0], POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return false;
      char buf[4096];
      ssize_t n = ::read(console[0], buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<std::size_t>(n));
      return true;
    };
    input.write(listing);
    for (int i = 0; i < 500 && seen.find(kStatus) == std::string::npos; ++i) read_console(20);
    ASSERT_NE(seen.find(kStatus), std::string::npos) << seen;
    ASSERT_TRUE(wait_for_syscall(pid, kWaitForInput, -1, 10));

    // Fill the console pipe, then let the listing end.
    // Through a description of its own: vork's standard output stays blocking.
    int filler_fd = ::open(("/proc/self/fd/" + std::to_string(console[1])).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler_fd, 0);
    std::string filler(4096, '#');
    std::size_t filled = 0;
    for (ssize_t n; (n = ::write(filler_fd, filler.data(), filler.size())) > 0;) filled += static_cast<std::size_t>(n);
    ::close(filler_fd);
    input.close();
    if (!wait_for_syscall(pid, 1, 1, 10)) {
      std::string where;
      ends_within(pid, 0, where);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      FAIL() << "the report does not block on the full console; vork is in the system call " << where;
    }
    EXPECT_EQ(read_file(out), reference) << "the output is complete before the report";
    ::kill(pid, sig);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(console[1]);
    seen.clear();
    while (read_console(5000)) {
    }
    ::close(console[0]);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);

    ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    EXPECT_EQ(read_file(out), reference);
    EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"copy.lst", "in.lst", "out.lst", "ref.lst"}));
    ASSERT_GE(seen.size(), filled);
    std::string report = seen.substr(filled);
    EXPECT_EQ(report.find("Aborting"), std::string::npos) << report;
    EXPECT_EQ(report.rfind("100.00%\n\n", 0), 0u) << report;
    EXPECT_NE(report.find("Total # of Files: 30"), std::string::npos) << report;
    ::unlink(in.c_str());
  }
}

/// How a test names the full device (1, 7) as vork's output: a character
/// node of its own, which only root may make, or a symbolic link to
/// /dev/full, which anyone may.
enum class FullDevice { kNode, kLink };

/// A scratch folder with a name of the full device in it. Where a node is
/// refused (EPERM, for a user who is not root), `skip` says so and the test
/// that asked for it is skipped; the link tests cover the same fault.
struct FullDeviceName {
  explicit FullDeviceName(FullDevice how) : kind(how), path(dir.path(how == FullDevice::kLink ? "full.lnk" : "full")) {
    const int made = kind == FullDevice::kLink ? ::symlink("/dev/full", path.c_str())
                                               : ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 7));
    if (made == 0) return;
    if (kind == FullDevice::kNode && errno == EPERM) {
      skip =
          "mknod of a character device is refused to this user (EPERM); the LinkToTheFullDevice tests cover "
          "the same fault";
    } else {
      ADD_FAILURE() << "cannot make " << path << ": " << std::strerror(errno);
    }
  }

  FullDevice kind;
  ScratchDir dir;
  std::string path;
  std::string skip;  ///< why the test is skipped; empty when the name was made
};

/// The name is still what FullDeviceName made, and the device behind it
/// still the full device: a failed write never removes either.
void expect_full_device_kept(const FullDeviceName& full) {
  struct stat st;
  if (full.kind == FullDevice::kLink) {
    ASSERT_EQ(::lstat(full.path.c_str(), &st), 0) << "the link is gone";
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char target[64] = {};
    ASSERT_GT(::readlink(full.path.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/full");
  }
  ASSERT_EQ(::stat(full.path.c_str(), &st), 0) << "the device is gone";
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, ::makedev(1, 7));
}

/// Listings into the full device: one small enough to be written only by
/// the close, one large enough to fail during the listing. Both end with the
/// write status and its message, and nothing is deleted.
void expect_write_status_on_full_device(const FullDeviceName& full) {
  for (int entries : {5, 40000}) {
    SCOPED_TRACE(std::to_string(entries) + " entries");
    write_file(full.dir.path("in.lst"), small_listing(entries));
    RunResult r = run_vork({full.dir.path("in.lst"), full.path});

    EXPECT_EQ(r.status, kExitWriteError);
    EXPECT_TRUE(
        r.output.ends_with(std::string(kStatus) + "\n\nUnable to write \"" + upper(full.path) + "\"!  Aborting!  \n"))
        << r.output;
    EXPECT_EQ(r.output.find("100.00%"), std::string::npos);
    expect_full_device_kept(full);
  }
}

/// The same failure with a terminal as the console: the cursor is shown again.
void expect_cursor_back_on_full_device(const FullDeviceName& full) {
  write_file(full.dir.path("in.lst"), small_listing(5));
  Process vork(VORK_BINARY, {full.dir.path("in.lst"), full.path}, /*pty=*/true);
  RunResult r = vork.finish();
  EXPECT_EQ(r.status, kExitWriteError);
  EXPECT_TRUE(r.output.ends_with(
      on_pty("!  Aborting!  \nvork: cannot write '" + full.path + "': No space left on device\n") + kCursorShow))
      << r.output;
  expect_full_device_kept(full);
}

TEST(Abort, FullDeviceEndsWithTheWriteStatusAndKeepsTheNode) {
  const FullDeviceName full(FullDevice::kNode);
  if (!full.skip.empty()) GTEST_SKIP() << full.skip;
  expect_write_status_on_full_device(full);
}

TEST(Abort, LinkToTheFullDeviceEndsWithTheWriteStatusAndKeepsTheLink) {
  expect_write_status_on_full_device(FullDeviceName(FullDevice::kLink));
}

TEST(Abort, InputReadErrorEndsWithTheReadStatus) {
  struct Case {
    std::vector<std::string> seams;
    int entries;
    const char* outcome;
    bool file_stays;
  };
  const Case cases[] = {
      {{"--fail-reads=in.lst:0"}, 5, kDeleted, false},         // the first line
      {{"--fail-reads=in.lst:1000"}, 40000, kDeleted, false},  // in the middle of the listing
      {{"--fail-reads=in.lst:1000", "--fail-delete"}, 40000, kNotDeleted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seams.front() + " " + c.outcome);
    ScratchDir dir;
    write_file(dir.path("in.lst"), small_listing(c.entries));
    RunResult r = run_vork_seam(c.seams, {dir.path("in.lst"), dir.path("out.lst")});

    EXPECT_EQ(r.status, kExitReadError);
    EXPECT_TRUE(r.output.ends_with(std::string(kStatus) + "\n\nUnable to read \"" + upper(dir.path("in.lst")) +
                                   "\"!  Aborting!  " + c.outcome))
        << r.output;
    expect_partial_left(dir, c.file_stays);
  }
}

TEST(Abort, FullDeviceUnderATerminalShowsTheCursorAgain) {
  const FullDeviceName full(FullDevice::kNode);
  if (!full.skip.empty()) GTEST_SKIP() << full.skip;
  expect_cursor_back_on_full_device(full);
}

TEST(Abort, LinkToTheFullDeviceUnderATerminalShowsTheCursorAgain) {
  expect_cursor_back_on_full_device(FullDeviceName(FullDevice::kLink));
}

}  // namespace
}  // namespace vork::test
