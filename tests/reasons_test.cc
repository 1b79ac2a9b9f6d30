// Every way a run fails, on the real binary: after the console's message, one
// line on standard error says why, in the form "vork: ...", with the name as
// typed and the system's reason. A run that succeeds writes nothing there.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

TEST(Reasons, EveryFailureSaysWhyOnStandardError) {
  ScratchDir dir;
  write_file(dir.path("in.lst"),
             "Header\r\n" + entry("FOO.ZIP", "100", "Text") + "\r\n" + continuation("more text") + "\r\n");
  write_file(dir.path("list.txt"), "unwanted\r\n");
  // A listing and a list whose texts the memory seams can fail.
  write_file(dir.path("long.lst"), "Header\r\n" + entry("LONG.ZIP", "100", telling_text()) + "\r\n");
  write_file(dir.path("long.txt"), telling_text() + "\r\n");
  ::mkdir(dir.path("folder").c_str(), 0755);
  struct Case {
    std::vector<std::string> seams;  // faults of vork_seam; none: the real vork
    std::vector<std::string> args;
    int status;
    std::string errors;
  };
  const std::string no_memory = "Cannot allocate memory\n";
  const Case cases[] = {
      {{}, {"in.lst", "out.lst", "-p"}, kExitOk, ""},
      {{},
       {"in.lst"},
       kExitUsage,
       "vork: too few arguments: the listing to clean and the output file are both needed\n"},
      {{}, {"in.lst", "IN.LST"}, kExitIdenticalNames, "vork: 'in.lst' and 'IN.LST' are the same file\n"},
      {{},
       {"nodir/x.lst", "out.lst"},
       kExitInputMeasure,
       "vork: cannot open 'nodir/x.lst': No such file or directory\n"},
      {{}, {"folder", "out.lst"}, kExitInputMeasure, "vork: cannot open 'folder': Is a directory\n"},
      {{},
       {"in.lst", "nodir/out.lst"},
       kExitOutputCreate,
       "vork: cannot create 'nodir/out.lst': No such file or directory\n"},
      {{}, {"in.lst", "folder"}, kExitOutputCreate, "vork: cannot create 'folder': Is a directory\n"},
      {{},
       {"in.lst", "out.lst", "-5", "nolist.txt"},
       kExitDizOpen,
       "vork: cannot open 'nolist.txt': No such file or directory\n"},
      {{},
       {"in.lst", "out.lst", "-p", "list.txt"},
       kExitInvalidRatio,
       "vork: 'list.txt' is given without a ratio switch (-0 to -9)\n"},
      {{fail_telling_text()},
       {"in.lst", "out.lst", "-5", "long.txt"},
       kExitDizMemory,
       "vork: cannot load 'long.txt': " + no_memory},
      {{fail_run_buffers()},
       {"in.lst", "out.lst"},
       kExitRunBufferMemory,
       "vork: cannot allocate the run's buffers: " + no_memory},
      {{fail_telling_text()},
       {"long.lst", "out.lst", "-w"},
       kExitPassMemory,
       "vork: cannot allocate a buffer: " + no_memory},
      {{fail_telling_text(2)},
       {"long.lst", "out.lst", "-w"},
       kExitWrapCopyMemory,
       "vork: cannot allocate a buffer: " + no_memory},
      {{}, {"in.lst", "/dev/full"}, kExitWriteError, "vork: cannot write '/dev/full': No space left on device\n"},
      {{"--fail-reads=in.lst:0"},
       {"in.lst", "out.lst"},
       kExitReadError,
       "vork: cannot read 'in.lst': Input/output error\n"},
      // Standard input is /dev/null.
      {{"--fail-reads=null:0"},
       {"-", "out.lst"},
       kExitReadError,
       "vork: cannot read standard input: Input/output error\n"},
      {{"--fail-reads=list.txt:0"},
       {"in.lst", "out.lst", "-5", "list.txt"},
       kExitReadError,
       "vork: cannot read 'list.txt': Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    RunResult r = c.seams.empty() ? run_vork(c.args, dir.dir()) : run_vork_seam(c.seams, c.args, dir.dir());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
    // The console's own message stays on standard output.
    if (c.status > 1) {
      EXPECT_NE(r.output, "");
    }
  }
}

}  // namespace
}  // namespace vork::test
