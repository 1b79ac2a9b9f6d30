// Runs with standard input, output or error closed, in every combination: a
// file the run opens must never take a closed stream's number, or the
// console text or the error line would be written into the output.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {

namespace {

/// A run started with some standard streams closed.
struct Started {
  pid_t pid = -1;
  int out = -1;  ///< the reading end of its standard output
  int err = -1;  ///< the reading end of its standard error
};

/// Starts `program` with `args` in `cwd`, with descriptor i closed for each
/// bit i of `closed` set; the open ones are /dev/null (input) and two pipes.
Started start_with_closed(const std::string& program, const std::vector<std::string>& args, unsigned closed,
                          const std::string& cwd) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {null_fd, out[0], out[1], err[0], err[1]}) ::close(fd);
    for (int fd = 0; fd < 3; ++fd) {
      if ((closed >> fd) & 1) ::close(fd);
    }
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  return {pid, out[0], err[0]};
}

/// What a run with some standard streams closed left on the open ones.
struct StreamsRun {
  int status = -1;
  std::string out;  ///< standard output, when it was open
  std::string err;  ///< standard error, when it was open
};

/// Collects what a started run writes until it ends.
StreamsRun collect(const Started& started) {
  StreamsRun run;
  pollfd fds[2] = {{started.out, POLLIN, 0}, {started.err, POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        texts[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int wstatus = 0;
  ::waitpid(started.pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  return run;
}

TEST(ClosedStandardStreams, NeitherReceiveNorLendTheirNumbers) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), "Files of the week\r\n" + entry("FIRST.ZIP", "1000", "@X0FThe first file") + "\r\n" +
                                     continuation("Courtesy of the BBS") + "\r\n" +
                                     entry("SECOND.ZIP", "2000", "The second file") + "\r\n");
  // The list's second line is a text the memory seam can fail.
  write_file(dir.path("list.txt"), "courtesy of\r\n" + telling_text() + "\r\nthird\r\n");
  // Each run in a folder of its own, so that all can run at once (a cut
  // list pauses for a second) and show the same console.
  const std::vector<std::string> args = {"../in.lst", "out.lst", "-p", "-3", "../list.txt"};
  struct Program {
    const char* name;
    std::string path;
    std::vector<std::string> seams;  ///< before vork's own arguments
    const char* error_line;          ///< what standard error must hold
  };
  // The real program, and the one with its list cut after the first entry,
  // which also writes to standard error.
  const Program programs[] = {
      {"vork", VORK_BINARY, {}, ""},
      {"vork with its list cut",
       VORK_SEAM_BINARY,
       {fail_telling_text(), "--"},
       "vork: low on memory: the STRIPDIZ list was cut to 1 of 3 entries\n"},
  };
  for (const Program& program : programs) {
    std::vector<std::string> all = program.seams;
    all.insert(all.end(), args.begin(), args.end());
    std::vector<Started> started;
    for (unsigned closed = 0; closed < 8; ++closed) {
      const std::string cwd = dir.path(std::to_string(closed));
      ASSERT_EQ(::mkdir(cwd.c_str(), 0700), 0);
      started.push_back(start_with_closed(program.path, all, closed, cwd));
    }
    std::vector<StreamsRun> runs;
    for (const Started& s : started) runs.push_back(collect(s));
    // With every stream open: the run as it always was.
    const StreamsRun& reference = runs[0];
    const std::string reference_output = read_file(dir.path("0/out.lst"));
    ASSERT_EQ(reference.status, kExitOk) << reference.out;
    ASSERT_EQ(reference.err, program.error_line);
    ASSERT_NE(reference_output.find("FIRST.ZIP"), std::string::npos);
    for (unsigned closed = 1; closed < 8; ++closed) {
      SCOPED_TRACE(std::string(program.name) + ", closed:" + (closed & 1 ? " 0" : "") + (closed & 2 ? " 1" : "") +
                   (closed & 4 ? " 2" : ""));
      const StreamsRun& run = runs[closed];
      EXPECT_EQ(run.status, kExitOk) << run.out;
      EXPECT_EQ(read_file(dir.path(std::to_string(closed) + "/out.lst")), reference_output);
      EXPECT_EQ(without_elapsed(run.out), closed & 2 ? "" : without_elapsed(reference.out));
      EXPECT_EQ(run.err, closed & 4 ? "" : program.error_line);
    }
    for (unsigned closed = 0; closed < 8; ++closed) std::filesystem::remove_all(dir.path(std::to_string(closed)));
  }
}

}  // namespace
}  // namespace vork::test
