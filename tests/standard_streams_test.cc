// "-" as the input and the output, on the real binary in real shell
// pipelines: the listing comes out byte for byte as from files, the report
// moves to standard error, and standard output is never deleted.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// The vork under test, and vork with fault seams, quoted for the shell.
const std::string kVork = std::string("'") + VORK_BINARY + "'";
const std::string kVorkSeam = std::string("'") + VORK_SEAM_BINARY + "'";

/// Runs `command` with /bin/sh in `cwd`.
RunResult shell(const std::string& command, const std::string& cwd) {
  return run_program("/bin/sh", {"-c", command}, cwd);
}

/// `n` left-aligned in eight columns, as the statistics show it.
std::string left8(std::size_t n) {
  std::string text = std::to_string(n);
  if (text.size() < 8) text.resize(8, ' ');
  return text;
}

/// A listing far larger than a pipe holds: its output cannot all be written
/// before the reader goes away.
std::string listing_larger_than_a_pipe() {
  std::string input = "Files of the week\r\n";
  for (int i = 0; i < 30000; ++i) {
    input += entry("FILE" + std::to_string(i) + ".ZIP", std::to_string(1000 + i), "A good file") + "\r\n";
  }
  return input;
}

class StandardStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.path("in.lst"), read_file(std::string(VORK_SOURCE_DIR) + "/examples/sample.lst"));
    ASSERT_EQ(run_vork({"in.lst", "file.lst", "-p", "-a"}, dir.dir()).status, kExitOk);
    expected = read_file(dir.path("file.lst"));
    ASSERT_FALSE(expected.empty());
  }
  ScratchDir dir;
  std::string expected;  ///< the listing the file form writes
};

TEST_F(StandardStreams, APipelineGetsTheFileFormsBytes) {
  RunResult count = shell("cat in.lst | " + kVork + " - - -p -a | grep -c .", dir.dir());
  EXPECT_EQ(count.status, kExitOk);
  EXPECT_EQ(count.output, shell("grep -c . file.lst", dir.dir()).output);

  RunResult piped = shell("cat in.lst | " + kVork + " - - -p -a | cat", dir.dir());
  EXPECT_EQ(piped.status, kExitOk);
  EXPECT_EQ(piped.output, expected);
  // The whole report is on standard error, drawn as off a terminal; a pipe
  // has no size to show.
  EXPECT_EQ(piped.errors.rfind("\nVORK - BBS File Listing Cleaner v1.0\n", 0), 0u) << piped.errors;
  EXPECT_NE(piped.errors.find("       Input File              : -   "), std::string::npos);
  EXPECT_NE(piped.errors.find("Status: 100.00%\n\n"), std::string::npos);
  EXPECT_NE(piped.errors.find("           Old Filesize  : 0                 New Filesize  : " + left8(expected.size()) +
                              "\n"),
            std::string::npos)
      << piped.errors;
  EXPECT_EQ(piped.errors.find_first_of("\x1b\b"), std::string::npos);
}

TEST_F(StandardStreams, RedirectedFilesKeepTheirSizes) {
  const std::size_t in_size = read_file(dir.path("in.lst")).size();
  const std::string sizes =
      "           Old Filesize  : " + left8(in_size) + "          New Filesize  : " + left8(expected.size()) + "\n";

  // Input from a file through standard input: the report stays on standard output.
  RunResult from = shell(kVork + " - out.lst -p -a < in.lst", dir.dir());
  EXPECT_EQ(from.status, kExitOk);
  EXPECT_EQ(read_file(dir.path("out.lst")), expected);
  EXPECT_NE(from.output.find(sizes), std::string::npos) << from.output;
  EXPECT_EQ(from.errors, "");

  // Output to a file through standard output, by "-" and by /dev/stdout.
  for (const std::string output : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(output);
    RunResult to = shell(kVork + " in.lst " + output + " -p -a > to.lst", dir.dir());
    EXPECT_EQ(to.status, kExitOk);
    EXPECT_EQ(read_file(dir.path("to.lst")), expected);
    EXPECT_NE(to.errors.find(sizes), std::string::npos) << to.errors;
    EXPECT_EQ(to.output, "");
  }
}

TEST_F(StandardStreams, StandardOutputIsNeverDeleted) {
  // A file named "-" beside the run, and the file behind standard output,
  // both outlive a run that fails while writing the listing.
  write_file(dir.path("-"), "not the output");
  RunResult r = shell(kVorkSeam + " --fail-reads=in.lst:1000 -- in.lst - > to.lst", dir.dir());
  EXPECT_EQ(r.status, kExitReadError);
  EXPECT_EQ(read_file(dir.path("-")), "not the output");
  EXPECT_TRUE(file_exists(dir.path("to.lst")));
  EXPECT_NE(r.errors.find("\n\nUnable to read \"IN.LST\"!  Aborting!  \nvork: cannot read 'in.lst'"), std::string::npos)
      << r.errors;
  EXPECT_EQ(r.errors.find("deleted"), std::string::npos);
}

TEST_F(StandardStreams, OneFileBehindAStreamAndANameIsRefused) {
  const std::string before = read_file(dir.path("in.lst"));
  struct Case {
    std::string command;
    std::string errors;
  };
  const Case cases[] = {
      {" - in.lst < in.lst", "vork: standard input and 'in.lst' are the same file\n"},
      {" in.lst - >> in.lst", "vork: 'in.lst' and standard output are the same file\n"},
      {" - - < in.lst >> in.lst", "vork: standard input and standard output are the same file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    RunResult r = shell(kVork + c.command, dir.dir());
    EXPECT_EQ(r.status, kExitIdenticalNames);
    EXPECT_NE((r.output + r.errors).find("Parameters are identical.  Unable to continue!\n"), std::string::npos);
    EXPECT_TRUE(r.errors.ends_with(c.errors)) << r.errors;
    EXPECT_EQ(read_file(dir.path("in.lst")), before);
  }
  RunResult folder = shell(kVork + " - out.lst < .", dir.dir());
  EXPECT_EQ(folder.status, kExitInputMeasure);
  EXPECT_EQ(folder.errors, "vork: cannot open standard input: Is a directory\n");
}

TEST_F(StandardStreams, ThePercentageIsDrawnWhenStandardErrorIsATerminal) {
  write_file(dir.path("big.lst"), listing_larger_than_a_pipe());
  ASSERT_EQ(run_vork({"big.lst", "big.file.lst"}, dir.dir()).status, kExitOk);
  Process vork("/bin/sh", {"-c", "cd '" + dir.dir() + "' && exec " + kVork + " big.lst - > big.out.lst"},
               /*pty=*/true);
  RunResult r = vork.finish();
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(read_file(dir.path("big.out.lst")), read_file(dir.path("big.file.lst")));
  EXPECT_EQ(r.output.rfind(kCursorHide, 0), 0u) << r.output.substr(0, 200);
  EXPECT_NE(r.output.find("Status: 00.00%\b\b\b\b\b\b"), std::string::npos);
  EXPECT_TRUE(r.output.ends_with(kCursorShow));
}

TEST_F(StandardStreams, AReaderThatGoesAwayEndsTheRunQuietlyBySigpipe) {
  write_file(dir.path("big.lst"), listing_larger_than_a_pipe());
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  struct Case {
    const char* output;  // "-": a pipe on standard output; else the FIFO by its name
    bool ignore_sigpipe;
  };
  for (const Case c : {Case{"-", false}, Case{"fifo", false}, Case{"-", true}, Case{"fifo", true}}) {
    SCOPED_TRACE(std::string(c.output) + (c.ignore_sigpipe ? ", SIGPIPE ignored" : ""));
    int out = -1;
    int reader = -1;
    if (std::string(c.output) == "-") {
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      reader = ends[0];
      out = ends[1];
    } else {
      // Read and write, so that opening it does not wait for vork.
      reader = ::open(dir.path("fifo").c_str(), O_RDWR);
      out = ::open("/dev/null", O_WRONLY);
    }
    ASSERT_GE(reader, 0);
    RunResult r =
        run_vork_until_the_reader_leaves({"big.lst", c.output, "-p"}, dir.dir(), out, reader, 100, c.ignore_sigpipe);
    const std::string name = std::string(c.output) == "-" ? "standard output" : "'fifo'";
    if (c.ignore_sigpipe) {
      // With SIGPIPE ignored from the start, a write error as ever.
      EXPECT_EQ(r.status, kExitWriteError);
      EXPECT_TRUE(r.errors.ends_with("vork: cannot write " + name + ": Broken pipe\n")) << r.errors;
    } else {
      EXPECT_EQ(r.signal, SIGPIPE) << r.errors;
      EXPECT_EQ(r.status, -1);
      // The report so far, on standard error for "-", and no word of the end.
      if (std::string(c.output) == "-") {
        EXPECT_TRUE(r.errors.ends_with("\n                              Status: \n")) << r.errors;
      }
      EXPECT_EQ(r.errors.find("Unable to write"), std::string::npos) << r.errors;
      EXPECT_EQ(r.errors.find("vork:"), std::string::npos) << r.errors;
      EXPECT_EQ(r.errors.find("Total # of Files"), std::string::npos) << r.errors;
    }
    EXPECT_TRUE(file_exists(dir.path("fifo")));
  }
  // On a terminal the cursor is shown again before the end.
  Process piped("/bin/sh", {"-c", "cd '" + dir.dir() + "' && " + kVork + " big.lst - -p | head -c 100 > /dev/null"},
                /*pty=*/true);
  RunResult shown = piped.finish();
  EXPECT_EQ(shown.output.rfind(kCursorHide, 0), 0u) << shown.output.substr(0, 200);
  EXPECT_TRUE(shown.output.ends_with("%\r\n" + std::string(kCursorShow))) << shown.output;
  // A report on a pipe whose reader went away changes nothing: the run goes on.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  RunResult r =
      run_vork_until_the_reader_leaves({"big.lst", "big.out.lst", "-p"}, dir.dir(), ends[1], ends[0], 10, false);
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.errors, "");
  ASSERT_EQ(run_vork({"big.lst", "big.file.lst", "-p"}, dir.dir()).status, kExitOk);
  EXPECT_EQ(read_file(dir.path("big.out.lst")), read_file(dir.path("big.file.lst")));
}

TEST_F(StandardStreams, NoReportLeavesOnlyTheDiagnostics) {
  struct Case {
    std::string command;
    int status;
    std::string output;  // standard output; "=": the listing of the file form
    std::string errors;
  };
  const Case cases[] = {
      {" in.lst out.lst -p -a --no-report", kExitOk, "", ""},
      {" in.lst - -p --no-report -a", kExitOk, "=", ""},
      {" - - --no-report -p -a < in.lst", kExitOk, "=", ""},
      {" in.lst /dev/stdout -p -a --no-report", kExitOk, "=", ""},
      {" in.lst out.lst -pa -a --no-report", kExitOk, "",
       "vork: only -p of '-pa' is read: write each switch on its own, as -p -a\n"},
      {" nodir/in.lst out.lst --no-report", kExitInputMeasure, "",
       "vork: cannot open 'nodir/in.lst': No such file or directory\n"},
      {" in.lst out.lst -p --no-report nolist.txt", kExitDizOpen, "",
       "vork: cannot open 'nolist.txt': No such file or directory\n"},
      {" in.lst in.lst --no-report", kExitIdenticalNames, "", "vork: 'in.lst' and 'in.lst' are the same file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ::unlink(dir.path("out.lst").c_str());
    RunResult r = shell(kVork + c.command, dir.dir());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output == "=" ? expected : c.output);
    EXPECT_EQ(r.errors, c.errors);
    if (c.status == kExitOk && c.output.empty()) {
      EXPECT_EQ(read_file(dir.path("out.lst")), expected);
    }
  }
  // On a terminal: no banner, no percentage, and the cursor never hidden.
  Process vork("/bin/sh", {"-c", "cd '" + dir.dir() + "' && exec " + kVork + " in.lst pty.lst -p -a --no-report"},
               /*pty=*/true);
  RunResult r = vork.finish();
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(read_file(dir.path("pty.lst")), expected);
}

}  // namespace
}  // namespace vork::test
