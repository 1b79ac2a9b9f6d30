// The command line's validation exits on the real binary: each with its
// message, its status, and the files it leaves as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

// Runs the real vork program with chosen argument lists and checks its exit status, both output
// streams and the files it leaves. GoogleTest builds a new fixture for each test, so a test starts
// in a fresh scratch folder holding one small listing, in.lst, and runs vork with that folder as
// its current directory. The larger tests are tables of argument rows run in a loop. Rows of one
// table share the folder, so a row that leaves or damages a file affects the rows after it; some
// loops remove out.lst first for that reason.
constexpr const char* kIdentical = "Parameters are identical.  Unable to continue!\n";

class CliTest : public ::testing::Test {
 protected:
  // The listing is one entry with plain text, which the switches used here leave as it is. Tests
  // can therefore compare the output with in.lst byte for byte.
  void SetUp() override { write_file(dir.path("in.lst"), entry("FOO.ZIP", "1", "Text") + "\r\n"); }
  // Running in the scratch folder lets the rows use bare names such as "in.lst", and the same bare
  // names then appear in the expected messages.
  RunResult vork(std::vector<std::string> args) { return run_vork(args, dir.dir()); }
  /// The names in the test's folder, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.dir())) names.push_back(e.path().filename());
    // A directory iterator gives names in no fixed order, so they are sorted before being compared
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Declared in the fixture, the folder exists before SetUp writes into it and is removed when the
  // test ends, even after a failed ASSERT.
  ScratchDir dir;
};

/// The version the build declares in its project() line.
std::string declared_version() {
  std::smatch m;
  // The match results hold iterators into this string, so it has to be a named variable that lives
  // until the captured text is copied out.
  const std::string cmake = read_file(std::string(VORK_SOURCE_DIR) + "/CMakeLists.txt");
  // Gives the digits and dots after "project(vork VERSION ", or an empty string when the file
  // cannot be read or has no such text.
  return std::regex_search(cmake, m, std::regex(R"(project\(vork VERSION ([0-9.]+))")) ? m[1].str() : "";
}

TEST_F(CliTest, HelpAndVersionWhereverTheyStand) {
  // A run with no arguments prints the usage text, which serves as the reference for the start of
  // the help text.
  const std::string usage = vork({}).output;
  const std::string version = "vork " + declared_version() + "\n" +
                              "Copyright (c) 2026 The VORK developers. MIT License: free to use, change and share; "
                              "no warranty.\n";
  // Without this check, a version that could not be found would show up as confusing text
  // mismatches in the rows below.
  ASSERT_NE(declared_version(), "");
  struct Case {
    std::vector<std::string> args;
    // A reference to one of the local strings help and version, both of which outlive the table.
    const std::string& expected;
  };
  // --help is the usage text of a short command line, then a line for each
  // option added since.
  const std::string help = vork({"--help"}).output;
  ASSERT_TRUE(help.starts_with(usage + "\nAlso:\n")) << help;
  for (const char* option :
       {"-", "--format=dir|jsonl|csv", "--layout=auto|pcboard", "--no-report", "--help, -h", "--version, -V"}) {
    // The line break and indent before the option and the two spaces after it make it match as a
    // whole entry. A bare "-" is thus not found in a line that begins with "-p".
    EXPECT_NE(help.find("\n        " + std::string(option) + "  "), std::string::npos) << option;
  }
  // The row ending in "-5", "--help" has four arguments and still gives the help text: the long
  // option is not taken for a list name there, unlike the -h in the loop further down.
  const Case cases[] = {
      {{"--help"}, help},
      {{"-h"}, help},
      {{"in.lst", "--help"}, help},
      {{"in.lst", "out.lst", "-h"}, help},
      {{"in.lst", "out.lst", "-h", "-p"}, help},  // not last: no list name
      {{"in.lst", "out.lst", "-5", "--help"}, help},
      {{"--version"}, version},
      {{"-V", "--help"}, version},  // the first one counts
      {{"in.lst", "-V"}, version},
      {{"in.lst", "out.lst", "-w", "--version", "-q"}, version},
      // A format or layout argument is set aside before the list is looked
      // for: three arguments remain, so the last is no list's name.
      {{"in.lst", "out.lst", "--format=csv", "-V"}, version},
      {{"in.lst", "out.lst", "--FORMAT=jsonl", "-h"}, help},
      {{"in.lst", "out.lst", "--layout=pcboard", "-V"}, version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunResult r = vork(c.args);
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.output, c.expected);
    EXPECT_EQ(r.errors, "");
    // Several rows name out.lst, so this also shows that help and version end the run before an
    // output file is made.
    EXPECT_EQ(files(), std::vector<std::string>{"in.lst"});
  }
  // As the last of four or more arguments, -h is the list's file name,
  // wherever a format argument stands.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"in.lst", "out.lst", "-5", "-h"}, {"in.lst", "out.lst", "-5", "-h", "--format=csv"}}) {
    SCOPED_TRACE(args.back());
    RunResult list = vork(args);
    EXPECT_EQ(list.status, kExitDizOpen);
    EXPECT_EQ(list.errors,
              "vork: cannot open '-h': No such file or directory\n"
              "vork: with four or more arguments the last one names the STRIPDIZ list; '-h' is no file\n");
  }
}

TEST_F(CliTest, UsualMistakesGetAHintAfterTheirMessage) {
  constexpr const char* kOrder = "vork: the listing and the output file come first: vork IN OUT [switches] [list]\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    // The whole of standard error, compared for equality, so an extra or missing hint fails the
    // row.
    std::string errors;
  };
  // The first rows put in.lst in the output's place. Those runs must stop before writing, because
  // later rows read the same in.lst again. In the -PCIAS row, -pcboard and -quiet pass as switches
  // written out, while -w3 is split into -w and -3. After a bare --format, the "write --format="
  // line comes when the next argument is a format name such as jsonl, and is absent when it is -q.
  const Case cases[] = {
      {{"-p", "in.lst", "out.lst"},
       kExitInputMeasure,
       "vork: ignoring 'out.lst': a STRIPDIZ file is taken only as the last of four or more arguments\n"
       "vork: cannot open '-p': No such file or directory\n" +
           std::string(kOrder)},
      {{"-p", "-c", "in.lst", "out.lst"},
       kExitUsage,
       "vork: the second argument must be the output file; write ./-c for a file named -c\n" + std::string(kOrder)},
      {{"--format=csv", "in.lst"},
       kExitInputMeasure,
       "vork: cannot open '--format=csv': No such file or directory\n" + std::string(kOrder)},
      // Only the first letter counts, as ever; a switch written out is no mistake.
      {{"in.lst", "out.lst", "-pa", "-q"},
       kExitOk,
       "vork: only -p of '-pa' is read: write each switch on its own, as -p -a\n"},
      {{"in.lst", "out.lst", "-PCIAS", "-pcboard", "-quiet", "-w3"},
       kExitOk,
       "vork: only -p of '-PCIAS' is read: write each switch on its own, as -p -c -i -a -s\n"
       "vork: only -w of '-w3' is read: write each switch on its own, as -w -3\n"},
      // The last of four or more arguments is the list, whatever it looks like.
      {{"in.lst", "out.lst", "-p", "-3"},
       kExitDizOpen,
       "vork: cannot open '-3': No such file or directory\n"
       "vork: with four or more arguments the last one names the STRIPDIZ list; '-3' is no file\n"},
      {{"in.lst", "out.lst", "-p", "-x"},
       kExitDizOpen,
       "vork: cannot open '-x': No such file or directory\n"
       "vork: with four or more arguments the last one names the STRIPDIZ list; '-x' is no file\n"},
      {{"in.lst", "out.lst", "-5", "nolist.txt"},
       kExitDizOpen,
       "vork: cannot open 'nolist.txt': No such file or directory\n"},
      {{"in.lst", "out.lst", "--format", "jsonl"},
       kExitUsage,
       "vork: unknown output format '': use --format=dir, --format=jsonl or --format=csv\n"
       "vork: write --format=jsonl\n"},
      {{"in.lst", "out.lst", "-p", "--FORMAT=", "csv", "-q"},
       kExitUsage,
       "vork: unknown output format '': use --format=dir, --format=jsonl or --format=csv\n"
       "vork: write --format=csv\n"},
      {{"in.lst", "out.lst", "--format", "-q"},
       kExitUsage,
       "vork: unknown output format '': use --format=dir, --format=jsonl or --format=csv\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ::unlink(dir.path("out.lst").c_str());
    // The previous row's output has just been removed, so each row runs without an existing
    // out.lst.
    RunResult r = vork(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
  }
  // --layout takes its value the same way.
  RunResult layout = vork({"in.lst", "out.lst", "--layout", "pcboard", "-q"});
  // Looks for the hint alone; the full text for a layout without a value is compared in the next
  // test.
  EXPECT_NE(layout.errors.find("vork: write --layout=pcboard\n"), std::string::npos) << layout.errors;
}

TEST_F(CliTest, TheLayoutIsReadLikeTheFormat) {
  write_file(dir.path("list.txt"), "courtesy of\r\n");
  // Begins with the closing quote, so a row supplies the opening quote and the value. For a bare
  // --layout the value is empty and the message reads "unknown layout ''".
  constexpr const char* kUnknown = "': use --layout=auto or --layout=pcboard\n";
  struct Case {
    std::vector<std::string> tail;  // after "in.lst out.lst"
    int status;
    std::string errors;
  };
  // Values are accepted in any letter case, as PCBoard shows, but an unknown one is quoted as
  // typed. A good value later on the line does not make up for an unknown one before it, as in the
  // Wildcat row.
  const Case cases[] = {
      {{"--layout=auto", "-q"}, kExitOk, ""},
      {{"--LAYOUT=PCBoard", "-q"}, kExitOk, ""},
      {{"--layout=auto", "--layout=pcboard", "-q"}, kExitOk, ""},
      // Set aside, it is never the list's name nor the ratio.
      {{"-3", "list.txt", "--layout=pcboard"}, kExitOk, ""},
      {{"-q", "--layout=pcboard"}, kExitOk, ""},
      {{"--layout=dir", "-q"}, kExitUsage, "vork: unknown layout 'dir" + std::string(kUnknown)},
      {{"--layout=Wildcat", "--layout=auto", "-q"},
       kExitUsage,
       "vork: unknown layout 'Wildcat" + std::string(kUnknown)},
      {{"--layout", "-q"}, kExitUsage, "vork: unknown layout '" + std::string(kUnknown)},
      {{"--layout", "pcboard", "-q"},
       kExitUsage,
       "vork: unknown layout '" + std::string(kUnknown) + "vork: write --layout=pcboard\n"},
      // An unknown format is named first.
      {{"--layout=x", "--format=y"},
       kExitUsage,
       "vork: unknown output format 'y': use --format=dir, --format=jsonl or --format=csv\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"in.lst", "out.lst"};
    args.insert(args.end(), c.tail.begin(), c.tail.end());
    SCOPED_TRACE(args[2]);
    ::unlink(dir.path("out.lst").c_str());
    RunResult r = vork(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
    if (c.status == kExitUsage) {
      EXPECT_EQ(r.output, "");
      // The loop removed out.lst before the run, so its absence here means that the refused run
      // made none.
      EXPECT_EQ(files(), (std::vector<std::string>{"in.lst", "list.txt"}));
    } else {
      // An accepted layout, with or without the list, leaves this plain entry unchanged.
      EXPECT_EQ(read_file(dir.path("out.lst")), read_file(dir.path("in.lst")));
    }
  }
}

TEST_F(CliTest, AnOutputNameThatIsAnOptionTouchesNothing) {
  // The element type is std::string so that the messages below can be built by joining. The set
  // mixes known switches, ratios, a real option and an unknown one, since all must be refused
  // alike.
  for (const std::string output : {"-p", "-P", "-pcboard", "-5", "-12", "--format=csv", "--frobnicate"}) {
    SCOPED_TRACE(output);
    // No list.txt exists in this folder. Getting kExitUsage and not kExitDizOpen shows that the
    // output name is refused before the list is opened.
    RunResult r = vork({"in.lst", output, "-c", "-3", "list.txt"});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "vork: the second argument must be the output file; write ./" + output + " for a file named " +
                            output + "\n");
    EXPECT_EQ(files(), std::vector<std::string>{"in.lst"});
  }
  // Written as a path, the same name is a file.
  RunResult r = vork({"in.lst", "./-p", "-q"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(read_file(dir.path("-p")), read_file(dir.path("in.lst")));
}

TEST_F(CliTest, IgnoredArgumentsAreNamedOnStandardError) {
  write_file(dir.path("list.txt"), "text\r\n");
  struct Case {
    std::vector<std::string> tail;  // after "in.lst out.lst"
    std::string errors;
    std::string list;  // the STRIPDIZ File line's value
  };
  // A last argument of -p or -q is read as a switch here, so list.txt standing before -p is
  // ignored and the list shows as "none". In the final row, a5.lst sets the ratio to 5 and is not
  // needed as a file: it does not exist, yet the run succeeds.
  const Case cases[] = {
      {{"-p", "-Q", "-pcboard", "-3", "list.txt"}, "", "list.txt"},
      {{"--format=csv", "-q"}, "", "none"},
      {{"-x", "--frobnicate", "-X", "-", "-q"},
       "vork: ignoring '-x': no such switch\n"
       "vork: ignoring '--frobnicate': no such option\n"
       "vork: ignoring '-X': no such switch\n"
       "vork: ignoring '-': no such switch\n",
       "none"},
      {{"-3", "list.txt", "-p"}, "vork: ignoring 'list.txt': a STRIPDIZ file must be the last argument\n", "none"},
      {{"list.txt"},
       "vork: ignoring 'list.txt': a STRIPDIZ file is taken only as the last of four or more arguments\n",
       "none"},
      {{"-3", "a5.lst", "-q"}, "vork: 'a5.lst' is read as the ratio 5, not as a STRIPDIZ file\n", "none"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"in.lst", "out.lst"};
    args.insert(args.end(), c.tail.begin(), c.tail.end());
    SCOPED_TRACE(args[2]);
    RunResult r = vork(args);
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.errors, c.errors);
    // The name is followed by padding in the echo, so the line is matched up to the end of the
    // value and not to the line's end.
    EXPECT_NE(r.output.find("       STRIPDIZ File           : " + c.list), std::string::npos) << r.output;
  }
}

TEST_F(CliTest, UsageWithFewerThanTwoArguments) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"in.lst"}}) {
    RunResult r = vork(args);
    EXPECT_EQ(r.status, kExitUsage);
    // Checks the opening and closing parts of the usage text, leaving the switch descriptions
    // between them free to change.
    EXPECT_NE(
        r.output.find("Usage:\n   VORK dir out [-p] [-c] [-i] [-a] [-s] [-g] [-n] [-z] [-u] [-w] [-q] [-X diz]\n\n"
                      "        dir     path and filename to your directory file          (mandatory)\n"),
        std::string::npos);
    EXPECT_NE(r.output.find("        -X      ratio for STRIPDIZ comparison (1-9, 0-disable)    (optional)\n"
                            "        diz     path and filename to your STRIPDIZ file           (optional)\n\n"
                            "Note: VORK will zap any line that does not have any alpha-numeric characters.\n"),
              std::string::npos);
    // Usage text must hold no terminal control sequences; standard output is a pipe here.
    EXPECT_EQ(r.output.find("\x1b["), std::string::npos);
    EXPECT_EQ(r.errors, "vork: too few arguments: the listing to clean and the output file are both needed\n");
  }
}

TEST_F(CliTest, IdenticalNamesAreRefusedBeforeAnyFileIsTouched) {
  std::string before = read_file(dir.path("in.lst"));
  // The links are made with ASSERT because without them the link rows would fail for another
  // reason, such as a missing input.
  ASSERT_EQ(::symlink("in.lst", dir.path("link.lst").c_str()), 0);
  ASSERT_EQ(::link(dir.path("in.lst").c_str(), dir.path("hard.lst").c_str()), 0);
  // Covers four ways to name one file: another letter case, another spelling of the path, a
  // symbolic link and a hard link. IN.LST is refused by its name alone, even where the file system
  // would treat it as a separate file.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"in.lst", "IN.LST"}, {"./in.lst", "in.lst"}, {"in.lst", "link.lst"}, {"hard.lst", "in.lst"}}) {
    RunResult r = vork(args);
    EXPECT_EQ(r.status, kExitIdenticalNames) << args[0] << " " << args[1];
    EXPECT_EQ(r.output, kIdentical);
    // Opening the output for writing before the comparison would have emptied the listing, and
    // this would catch it.
    EXPECT_EQ(read_file(dir.path("in.lst")), before);
  }
}

TEST_F(CliTest, OpenFailuresNameTheFileInUpperCase) {
  RunResult missing = vork({"missing.lst", "out.lst"});
  EXPECT_EQ(missing.status, kExitInputMeasure);
  EXPECT_EQ(missing.output, "Unable to open \"MISSING.LST\"!\n");
  // The input is opened before any output is created, so a missing listing leaves no empty out.lst
  // behind.
  EXPECT_FALSE(file_exists(dir.path("out.lst")));

  ::mkdir(dir.path("folder").c_str(), 0755);
  // A folder given as the listing must end with the same status and message as a missing file.
  RunResult folder = vork({"folder", "out.lst"});
  EXPECT_EQ(folder.status, kExitInputMeasure);
  EXPECT_EQ(folder.output, "Unable to open \"FOLDER\"!\n");

  RunResult out_dir = vork({"in.lst", "folder"});
  EXPECT_EQ(out_dir.status, kExitOutputCreate);
  EXPECT_EQ(out_dir.output, "Unable to open \"FOLDER\"!\n");

  RunResult no_parent = vork({"in.lst", "nowhere/out.lst"});
  EXPECT_EQ(no_parent.status, kExitOutputCreate);
  // The whole path is put in upper case, not just the file's name.
  EXPECT_EQ(no_parent.output, "Unable to open \"NOWHERE/OUT.LST\"!\n");
}

TEST_F(CliTest, OutputNamedAsTheListIsRefused) {
  // Written over, the list would be lost before it is loaded.
  const std::string list = "courtesy of\r\nuploaded by\r\n";
  write_file(dir.path("list.txt"), list);
  ASSERT_EQ(::symlink("list.txt", dir.path("link.txt").c_str()), 0);
  ASSERT_EQ(::link(dir.path("list.txt").c_str(), dir.path("hard.txt").c_str()), 0);
  const std::vector<std::string> before = names_in(dir.dir());
  // LIST.TXT does not exist as a file of its own, so it is refused by a comparison that ignores
  // case; the two links are refused because they lead to the same file.
  for (const char* output : {"list.txt", "LIST.TXT", "link.txt", "hard.txt"}) {
    RunResult r = vork({"in.lst", output, "-3", "list.txt"});
    EXPECT_EQ(r.status, kExitIdenticalNames) << output;
    EXPECT_EQ(r.output, kIdentical);
    EXPECT_EQ(read_file(dir.path("list.txt")), list);
    // Comparing all names, not just the list's content, also catches a temporary output left in
    // the folder.
    EXPECT_EQ(names_in(dir.dir()), before);
  }
  // The list named through the link, the output by its own name: the same.
  RunResult r = vork({"in.lst", "list.txt", "-3", "link.txt"});
  EXPECT_EQ(r.status, kExitIdenticalNames);
  EXPECT_EQ(read_file(dir.path("list.txt")), list);
}

TEST_F(CliTest, StripdizFailuresLeaveThePreviousOutput) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // The end of the console text. The settings echoed before it are not compared.
    std::string tail;
  };
  // This file exists, so its row gets past opening the list and fails on the ratio. If the name
  // were read as a5.lst is in an earlier test, the 1 in it would set a ratio and the run would go
  // on.
  write_file(dir.path("a1.lst"), "free games\r\n");
  ::mkdir(dir.path("folder").c_str(), 0755);
  const Case cases[] = {
      {{"in.lst", "out.lst", "-5", "nolist.txt"},
       kExitDizOpen,
       "STRIPDIZ File           : Unable to open \"NOLIST.TXT\"!\n"},
      {{"in.lst", "out.lst", "-5", "folder"}, kExitDizOpen, "STRIPDIZ File           : Unable to open \"FOLDER\"!\n"},
      // The list's own name sets no ratio.
      {{"in.lst", "out.lst", "-p", "a1.lst"},
       kExitInvalidRatio,
       "STRIPDIZ File           : a1.lst                                  \n"
       "       STRIPDIZ ratio          : invalid ratio!\n"},
      {{"in.lst", "out.lst", "-p", "-5"}, kExitDizOpen, "STRIPDIZ File           : Unable to open \"-5\"!\n"},
  };
  // With a previous output it stays byte for byte; without, none is made.
  for (bool previous : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args.back() + (previous ? ", previous output" : ", no previous output"));
      ::unlink(dir.path("out.lst").c_str());
      if (previous) write_file(dir.path("out.lst"), "old content");
      // Taken after out.lst has been removed or written, so the same comparison serves both
      // passes: the old output must remain, or none may appear.
      const std::vector<std::string> before = names_in(dir.dir());
      RunResult r = vork(c.args);
      EXPECT_EQ(r.status, c.status);
      // Must stop the row when the text is too short: the subtraction below would wrap around and
      // substr would throw.
      ASSERT_GE(r.output.size(), c.tail.size());
      EXPECT_EQ(r.output.substr(r.output.size() - c.tail.size()), c.tail);
      EXPECT_EQ(names_in(dir.dir()), before);
      if (previous) {
        EXPECT_EQ(read_file(dir.path("out.lst")), "old content");
      }
    }
  }
}

TEST_F(CliTest, SettingsEchoShowsNamesInLowerCase) {
  // On a file system that tells letter cases apart, IN.lst is a second file, so the run needs its
  // own copy to open the name as given.
  write_file(dir.path("IN.lst"), read_file(dir.path("in.lst")));
  RunResult r = vork({"IN.lst", "OUT.LST", "-P", "-w", "-Q"});
  ASSERT_EQ(r.status, kExitOk);
  // The names are padded to a fixed width: out.lst is followed by one space fewer than in.lst. The
  // upper-case -P counts as -p.
  EXPECT_NE(r.output.find("       Input File              : in.lst                                  \n"
                          "       Output File             : out.lst                                 \n"
                          "       Strip PCBoard colors    : yes\n"
                          "       Strip Wild Cat colors   : no\n"),
            std::string::npos);
  // Quiet mode still prints the settings and the final status line. The closing -Q is the fifth
  // argument and is read as a switch, so the list shows as "none".
  EXPECT_NE(r.output.find("       Use smart WORDWRAP      : yes\n"
                          "       Run in QUIET mode       : yes\n"
                          "       STRIPDIZ File           : none\n\n"
                          "                         Status: Working...Done!\n\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vork::test
