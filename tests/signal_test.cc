// Signals from outside a run, on the real binary: the break key and the
// signals that ask a process to end at a running pass, a terminal that hangs
// up, signals ignored at start, and a stop and a continue on a terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// The status line as drawn up to its percentage.
constexpr const char* kStatusLabel = "                              Status: ";

/// A listing of `entries` entries with a continuation line each.
std::string listing(int entries) {
  return files_of_the_week({"A @X0Fgood file", false, "with a second line of text, and more of it"}, entries);
}

/// The output of a complete run over `input`.
std::string reference_output(const std::string& input) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), input);
  EXPECT_EQ(run_vork({dir.path("in.lst"), dir.path("out.lst")}).status, kExitOk);
  return read_file(dir.path("out.lst"));
}

TEST(Signals, EndingSignalsAtARunningPassKeepThePreviousOutput) {
  struct Case {
    int sig;
    const char* message;  ///< on the line after the status line
    const char* reason;   ///< the line on standard error after it
    int status;           ///< -1: the process ends by the signal
  };
  const Case cases[] = {
      {SIGINT, "Ctrl-break detected.  Aborting!  ", "interrupted by the break key", kExitBreak},
      {SIGTERM, "Terminated.  Aborting!  ", "ended by a signal: Terminated", -1},
      {SIGHUP, "Terminated.  Aborting!  ", "ended by a signal: Hangup", -1},
      {SIGQUIT, "Terminated.  Aborting!  ", "ended by a signal: Quit", -1},
  };
  if (!file_exists(kPrlimit)) GTEST_SKIP() << "prlimit is not installed";
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    ScratchDir dir;
    write_file(dir.path("out.lst"), kPrevious);
    HeldFifo input(dir.path("in.lst"));
    // Without a core file for SIGQUIT.
    Process vork(kPrlimit, {"--core=0", VORK_BINARY, dir.path("in.lst"), dir.path("out.lst")}, /*pty=*/true);
    input.write(listing(100));
    ASSERT_TRUE(vork.wait_for_output(std::string(kStatusLabel) + "00.00%", 10));
    // Every line so far is cleaned: the pass waits for more of the listing.
    ASSERT_TRUE(wait_for_syscall(vork.pid(), kWaitForInput, -1, 10));
    vork.send(c.sig);
    RunResult r = vork.finish();

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, c.status == -1 ? c.sig : 0);
    EXPECT_TRUE(r.output.ends_with(std::string(kStatusLabel) + "00.00%" +
                                   on_pty(std::string("\n         ") + c.message + "(partial output file deleted)\n" +
                                          "vork: " + c.reason + "\n") +
                                   kCursorShow))
        << r.output;
    EXPECT_EQ(read_file(dir.path("out.lst")), kPrevious);
    EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", "out.lst"}));
  }
}

TEST(Signals, OnceTheRenameIsUnderWayChangeNothing) {
  // The seam holds the rename of the complete output back until the test
  // lets it go; an ending signal that comes meanwhile must neither abort the
  // run nor end it by the signal: the new output is in place, the report
  // whole and the status 0, for every ending signal alike.
  const std::string input = listing(100);
  const std::string reference = reference_output(input);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    write_file(dir.path("in.lst"), input);
    write_file(dir.path("out.lst"), kPrevious);
    HeldFifo hold(dir.path("hold"));
    Process vork(VORK_SEAM_BINARY,
                 {"--hold-renames=" + dir.path("hold"), "--", dir.path("in.lst"), dir.path("out.lst")},
                 /*pty=*/false);
    int held = -1;
    for (int i = 0; i < 2000 && held < 0; ++i) {
      held = descriptor_of(vork.pid(), dir.path("hold"));
      if (held < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(held, 0) << "the rename never waited: " << vork.output();
    ASSERT_TRUE(wait_for_syscall(vork.pid(), 0, held, 10));
    vork.send(sig);
    std::string where;
    EXPECT_FALSE(ends_within(vork.pid(), 0.2, where)) << "the signal ended the run before its rename";
    hold.write("x");
    RunResult r = vork.finish();

    EXPECT_EQ(r.status, kExitOk) << r.output;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.output.find("Aborting"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Total # of Files: 100"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir.path("out.lst")), reference);
    EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"hold", "in.lst", "out.lst"}));
  }
}

TEST(Signals, TerminalThatHangsUpEndsTheRunBySighup) {
  ScratchDir dir;
  write_file(dir.path("out.lst"), kPrevious);
  HeldFifo input(dir.path("in.lst"));
  Process vork(VORK_BINARY, {dir.path("in.lst"), dir.path("out.lst")}, /*pty=*/true);
  input.write(listing(100));
  ASSERT_TRUE(vork.wait_for_output(kStatusLabel, 10));
  ASSERT_TRUE(wait_for_syscall(vork.pid(), kWaitForInput, -1, 10));
  vork.hang_up();
  RunResult r = vork.finish();

  EXPECT_EQ(r.signal, SIGHUP);
  EXPECT_EQ(read_file(dir.path("out.lst")), kPrevious);
  EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", "out.lst"}));
}

/// The process id that `path` will hold, once the shell has written it.
pid_t pid_from(const std::string& path, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    pid_t pid = -1;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

TEST(Signals, IgnoredAtStartStayIgnored) {
  // A shell's `trap '' SIG` leaves the signal ignored for the programs it
  // starts; so does a background job of a script for SIGINT and SIGQUIT. The
  // run goes on through the signal and completes.
  struct Case {
    const char* name;
    int sig;
    bool background;  ///< started with & by a script, rather than exec'd by it
  };
  const Case cases[] = {
      {"INT", SIGINT, false},   {"HUP", SIGHUP, false}, {"TERM", SIGTERM, false},
      {"QUIT", SIGQUIT, false}, {"INT", SIGINT, true},
  };
  const std::string input = listing(100);
  const std::string reference = reference_output(input);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.background ? " in a background job" : ""));
    ScratchDir dir;
    write_file(dir.path("out.lst"), kPrevious);
    HeldFifo fifo(dir.path("in.lst"));
    const std::string pid_file = dir.path("vork.pid");
    const std::string script =
        std::string("trap '' ") + c.name +
        (c.background ? "; \"$@\" & echo $! > " + pid_file + "; wait $!" : "; echo $$ > " + pid_file + "; exec \"$@\"");
    Process shell("/bin/sh", {"-c", script, "sh", VORK_BINARY, dir.path("in.lst"), dir.path("out.lst")}, false);
    const pid_t pid = pid_from(pid_file, 10);
    ASSERT_GT(pid, 0);
    ::unlink(pid_file.c_str());
    fifo.write(input);
    ASSERT_TRUE(shell.wait_for_output(kStatusLabel, 10));
    ASSERT_TRUE(wait_for_syscall(pid, kWaitForInput, -1, 10));
    ::kill(pid, c.sig);
    std::string where;
    EXPECT_FALSE(ends_within(pid, 0.3, where)) << "the ignored signal ended the run";
    fifo.close();
    RunResult r = shell.finish();

    EXPECT_EQ(r.status, kExitOk) << r.output;
    EXPECT_NE(r.output.find("Total # of Files: 100"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir.path("out.lst")), reference);
    EXPECT_EQ(names_in(dir.dir()), (std::vector<std::string>{"in.lst", "out.lst"}));
  }
}

TEST(Signals, FailedWriteStopsABlockedReadWithTheBreakKeyIgnored) {
  // With several threads the writing thread fails on the full device while
  // the reading thread waits for more of the listing; it must be woken,
  // although the break key that could wake it is ignored.
  ScratchDir dir;
  HeldFifo fifo(dir.path("in.lst"));
  ASSERT_EQ(::symlink("/dev/full", dir.path("full.lnk").c_str()), 0);
  const int in = ::open(dir.path("in.lst").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  ASSERT_GT(::fcntl(in, F_SETPIPE_SZ, 1 << 20), 0);
  const std::string input = listing(4000);  // more than the output's buffer of 256 KiB
  ASSERT_LT(input.size(), 1u << 20);
  Process shell("/bin/sh",
                {"-c", "trap '' INT; exec \"$@\"", "sh", VORK_BINARY, dir.path("in.lst"), dir.path("full.lnk"), "-q"},
                false);
  ASSERT_EQ(::write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  std::string where;
  if (!ends_within(shell.pid(), 10, where)) FAIL() << "still running, in the system call " << where;
  ::close(in);
  RunResult r = shell.finish();
  EXPECT_EQ(r.status, kExitWriteError) << r.output;
  EXPECT_TRUE(r.output.ends_with("!  Aborting!  \n")) << r.output;
}

/// The last percentage the console drew into `output`: 00.00% when none
/// was redrawn since the status line.
std::string last_percentage(const std::string& output) {
  const std::size_t back = output.rfind("\b\b\b\b\b\b");
  if (back == std::string::npos || output.rfind(kStatusLabel) > back) return "00.00%";
  return output.substr(back + 6, 6);
}

TEST(Signals, StopAndContinueOnATerminal) {
  // A shell with job control runs vork in the foreground of a terminal; the
  // output is a FIFO that the test reads only later, so the run waits in a
  // write with its percentage drawn. Ctrl-Z stops it, the shell says so and
  // waits for a line, then `fg` continues it.
  ScratchDir dir;
  const std::string input = listing(20000);
  write_file(dir.path("in.lst"), input);
  const std::string reference = reference_output(input);
  ASSERT_EQ(::mkfifo(dir.path("out.fifo").c_str(), 0600), 0);
  const int out = ::open(dir.path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(out, 0);
  Process shell("/bin/sh",
                {"-c", "set -m; \"$@\"; echo '[stopped]'; read line; fg", "sh", VORK_BINARY, dir.path("in.lst"),
                 dir.path("out.fifo")},
                /*pty=*/true);
  const pid_t vork = child_of(shell.pid(), 10);
  ASSERT_GT(vork, 0);
  ASSERT_TRUE(shell.wait_for_output(kStatusLabel, 10));
  // Blocked writing the FIFO, not the console: everything drawn so far can
  // be read.
  int fifo_fd = -1;
  for (int i = 0; i < 1000 && fifo_fd < 0; ++i) {
    fifo_fd = descriptor_of(vork, dir.path("out.fifo"));
    if (fifo_fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(fifo_fd, 0);
  shell.read_for(0.1);
  ASSERT_TRUE(wait_for_syscall(vork, 1, fifo_fd, 10));
  shell.read_for(0.2);
  const std::string shown = last_percentage(shell.output());

  shell.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(shell.wait_for_output("[stopped]", 10)) << shell.output();
  const std::string before_stop = shell.output().substr(0, shell.output().find("[stopped]"));
  const std::size_t drawn = before_stop.rfind(shown);
  ASSERT_NE(drawn, std::string::npos) << before_stop;
  EXPECT_NE(before_stop.find(kCursorShow, drawn), std::string::npos)
      << "the cursor is shown before the process stops: " << before_stop.substr(drawn);

  shell.type("\n");  // the shell goes on to `fg`
  const std::string redrawn = std::string(kCursorHide) + "\r" + kStatusLabel + shown;
  ASSERT_TRUE(shell.wait_for_output(redrawn, 10))
      << "expected " << shown << ": " << shell.output().substr(before_stop.size());
  // The FIFO read to its end, while the terminal is read too.
  ASSERT_EQ(::fcntl(out, F_SETFL, 0), 0);
  std::string received;
  std::thread reader([&] {
    char buf[65536];
    for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
  });
  RunResult r = shell.finish();
  reader.join();
  ::close(out);

  EXPECT_EQ(r.status, kExitOk) << r.output;
  EXPECT_EQ(received, reference);
  const std::string after = r.output.substr(r.output.find(redrawn) + redrawn.size());
  EXPECT_NE(after.find("\x1b[39G100.00%"), std::string::npos) << after;
  EXPECT_TRUE(after.ends_with(kCursorShow)) << after;
}

}  // namespace
}  // namespace vork::test
