// Listings in other layouts through the real binary: the columns learned
// from the first lines and used for every line, --layout=pcboard, and what
// the run says on standard error.
#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// `lines`, each ended by CR LF.
std::string lines(std::initializer_list<std::string> each) {
  std::string all;
  for (const std::string& line : each) all += line + "\r\n";
  return all;
}

const std::string kHeader = "Files of the area\r\n-----------------\r\n";

TEST(Layouts, WorkedExamples) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> switches;
    std::string output;
    std::string errors;
  };
  const std::string point = "2DAPT131.ARJ   55528 10-03-91  Point redirection package";
  const std::string fossil = "BNU17.ZIP     123456 11-12-92  FOSSIL driver";
  const std::string deleted = "DELETED1.ZIP DELETED 01-15-92  gone";
  const std::string learned22 =
      "vork: layout learned: MM-DD-YY dates in columns 22-29, sizes ending in column 20, text from column 32\n";
  const std::string habegger = "HABEGGER.587 23 Jul 87    14382 \"How the Fed Fooled Farmers\"";
  const std::string smith = "SMITH.123    01 Feb 88     1234 \"Title\"";
  const std::string jones = "JONES.456    15 Mar 89   999999 \"More\"";
  const std::string ended = "NAME.ARC      7592  Some description of the file    (12-05-90)";
  const Case cases[] = {
      {"dates in 22-29: -n drops the entry without a size; a continuation stays in column 32",
       kHeader + lines({point, std::string(31, ' ') + "for FidoNet", deleted, fossil}),
       {"-n"},
       kHeader + lines({point, std::string(31, ' ') + "for FidoNet", fossil}),
       learned22},
      {"... and word wrap fills 79 - 32 = 47 columns",
       kHeader + lines({point, std::string(31, ' ') + "and a longer tail of words that must wrap", deleted, fossil}),
       {"-w"},
       kHeader + lines({"2DAPT131.ARJ   55528 10-03-91  Point redirection package and a longer tail of",
                        std::string(31, ' ') + "words that must wrap",
                        "DELETED1.ZIP DELETED 01-15-92  gone", fossil}),
       learned22},
      {"DD Mon YY, the size after the date: a continuation at column 24 goes to column 33",
       lines({habegger, std::string(23, ' ') + "by a farmer", smith, jones}),
       {},
       lines({habegger, std::string(32, ' ') + "by a farmer", smith, jones}),
       "vork: layout learned: DD Mon YY dates in columns 14-22, sizes ending in column 31, text from column 33\n"},
      {"the date ends every line: the PCBoard columns hold and the lines are copied",
       lines({ended, ended, ended}),
       {},
       lines({ended, ended, ended}),
       "vork: no file entry found, so nothing was cleaned and the listing was copied as it stands: an entry line "
       "has a file name in column 1 and a date MM-DD-YY in columns 24-31\n"},
      {"two dated header lines and one PCBoard entry: too few to learn from",
       lines({"Made 01-02-95", "Updated 03-04-96", "FOO.ZIP           123  01-02-95  text   "}),
       {},
       lines({"Made 01-02-95", "Updated 03-04-96", "FOO.ZIP           123  01-02-95  text"}),
       ""},
      {"--layout=pcboard keeps the PCBoard columns",
       kHeader + lines({point, deleted, fossil}),
       {"--LAYOUT=PCBoard", "-n"},
       kHeader + lines({point, deleted, fossil}),
       "vork: no file entry found, so nothing was cleaned and the listing was copied as it stands: an entry line "
       "has a file name in column 1 and a date MM-DD-YY in columns 24-31\n"},
      {"--layout=auto is the default",
       kHeader + lines({point, deleted, fossil}),
       {"--layout=auto", "-n"},
       kHeader + lines({point, fossil}),
       learned22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> switches = c.switches;
    switches.push_back("-q");
    const Cleaned r = clean(c.input, switches);
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errors, c.errors);
  }
}

TEST(Layouts, ALearnedLayoutFromAPipe) {
  // The first lines are read ahead from a pipe as from a file.
  const std::string input = kHeader + lines({"2DAPT131.ARJ   55528 10-03-91  Point redirection package",
                                             "DELETED1.ZIP DELETED 01-15-92  gone",
                                             "BNU17.ZIP     123456 11-12-92  FOSSIL driver"});
  ScratchDir dir;
  write_file(dir.path("in.lst"), input);
  const RunResult r = run_program("/bin/sh", {"-c", std::string("cat in.lst | ") + VORK_BINARY + " - - -q -n"}, dir.dir());
  EXPECT_EQ(r.status, kExitOk) << r.errors;
  EXPECT_EQ(r.output, kHeader + lines({"2DAPT131.ARJ   55528 10-03-91  Point redirection package",
                                       "BNU17.ZIP     123456 11-12-92  FOSSIL driver"}));
}

TEST(Layouts, AnUnknownLayoutTouchesNoFile) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), "x\r\n");
  const RunResult r = run_vork({"in.lst", "out.lst", "--layout=wildcat"}, dir.dir());
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_EQ(r.errors, "vork: unknown layout 'wildcat': use --layout=auto or --layout=pcboard\n");
  EXPECT_FALSE(file_exists(dir.path("out.lst")));
}

}  // namespace
}  // namespace vork::test
