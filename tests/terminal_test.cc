// The console as a terminal shows it (cursor, percentage, completion) and as
// a log records it when standard output is not a terminal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// `n` left-aligned in eight columns, as the statistics show it.
std::string left8(std::size_t n) {
  // Shorter numbers are padded on the right, so 1234 becomes "1234" and four spaces. The size
  // check matters because resize would cut a number of more than eight digits.
  std::string text = std::to_string(n);
  if (text.size() < 8) text.resize(8, ' ');
  return text;
}

/// A listing of `entries` entries of one line each, after a header line.
std::string listing(int entries) { return files_of_the_week({"A good file", false, ""}, entries); }

/// Runs vork under a pseudo-terminal, with TERM set to `term`.
RunResult run_on_pty(const std::vector<std::string>& args, const std::string& term = "xterm") {
  // env takes the leading NAME=VALUE operand as an environment setting and the next operand as the
  // program to run, so TERM must come before the binary and vork's own arguments after it.
  std::vector<std::string> all = {"TERM=" + term, VORK_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  Process vork("/usr/bin/env", all, /*pty=*/true);
  return vork.finish();
}

// Cuts the output into the first status line, the redraws and the completion, then walks the
// redraws one by one, so any stray byte between the two ends fails the test.
TEST(Terminal, HidesTheCursorRedrawsThePercentageAndCompletes) {
  ScratchDir dir;
  const int entries = 30000;  // more lines than the percentage has values
  write_file(dir.path("in.lst"), listing(entries));
  RunResult r = run_on_pty({dir.path("in.lst"), dir.path("out.lst")});
  ASSERT_EQ(r.status, kExitOk);

  // rfind with position 0 can match only at the start, so this is a prefix check. The line ends
  // are \r\n because the pseudo-terminal expands each \n.
  EXPECT_EQ(r.output.rfind(std::string(kCursorHide) + "\r\nVORK - ", 0), 0u) << "hidden before the banner";
  EXPECT_TRUE(r.output.ends_with(std::string("\r\n") + kCursorShow)) << "shown at the very end";
  // The show sequence is six bytes long. find gives the first match, so a first match at size - 6
  // leaves no room for an earlier one.
  EXPECT_EQ(r.output.find(kCursorShow), r.output.size() - 6) << "shown once";

  const std::string status = "\r\n                              Status: 00.00%";
  std::size_t begin = r.output.find(status);
  ASSERT_NE(begin, std::string::npos) << r.output;
  begin += status.size();
  // Thirty spaces and "Status: " fill 38 columns, so column 39 is where the first digit stands and
  // 100.00% overwrites the old value in place.
  const std::string completion = on_pty("\x1b[39G100.00%\n\n");
  std::size_t end = r.output.find(completion, begin);
  ASSERT_NE(end, std::string::npos) << r.output.substr(begin, 400);

  // Between them only redraws, each a new value of six characters, rising.
  std::string redraws = r.output.substr(begin, end - begin);
  std::string last = "00.00";
  int count = 0;
  std::size_t covered = 0;
  // One redraw is twelve bytes: six backspaces, then five characters and the percent sign. The
  // length test keeps covered from passing the end, where compare and substr would throw.
  while (redraws.compare(covered, 6, "\b\b\b\b\b\b") == 0 && covered + 12 <= redraws.size()) {
    std::string value = redraws.substr(covered + 6, 5);
    ASSERT_TRUE(is_percentage(redraws.substr(covered + 6, 6))) << redraws.substr(covered, 12);
    // Comparing as text gives numeric order because the values have a fixed width with a leading
    // zero: "09.99" sorts before "10.00". A repeated value fails as well as a falling one.
    EXPECT_GT(value, last) << "a redraw that does not change the six characters";
    last = value;
    ++count;
    covered += 12;
  }
  // The loop stops at the first bytes that are not a redraw, so reaching the full size shows that
  // nothing else was written in between.
  EXPECT_EQ(covered, redraws.size());
  // The parallel pass redraws as chunks are written, so less often.
  EXPECT_GT(count, parallel_pass_forced() ? 1 : 100);
  // A strict rise from 00.00 to 99.99 has at most 9999 steps, far fewer than the lines of the
  // listing, so redrawing once per line would break this.
  EXPECT_LE(count, 10000);
  EXPECT_GE(last, "90.00");  // each body line counts one byte less, so it stops short of 100

  std::size_t elapsed = r.output.find("(Yikes and gadzooks!  That took about (", end);
  // The completion already holds both line ends, so only the 13 spaces of indent may stand before
  // the elapsed text.
  EXPECT_EQ(elapsed, end + completion.size() + 13) << "the elapsed line follows the completion";
}

TEST(Terminal, QuietModeShowsNoPercentage) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing(3000));
  RunResult r = run_on_pty({dir.path("in.lst"), dir.path("out.lst"), "-q"});
  ASSERT_EQ(r.status, kExitOk);
  EXPECT_NE(r.output.find(on_pty("\n                         Status: Working...Done!\n\n")), std::string::npos)
      << r.output;
  // This and the next two checks rule out each trace of the percentage: the backspaces of a
  // redraw, the column jump of the completion, and the "00%" that both 00.00% and 100.00% end in.
  EXPECT_EQ(r.output.find('\b'), std::string::npos);
  EXPECT_EQ(r.output.find("\x1b[39G"), std::string::npos);
  EXPECT_EQ(r.output.find("00%"), std::string::npos);
  EXPECT_EQ(r.output.rfind(kCursorHide, 0), 0u);
  EXPECT_TRUE(r.output.ends_with(kCursorShow));
}

TEST(Terminal, EarlyExitsRestoreTheCursorOnlyWhenTheyHidIt) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing(2));
  // This file exists, unlike none.lst and none.diz, so the last case fails on the missing ratio
  // and not on opening the file.
  write_file(dir.path("strip.diz"), "UNWANTED\r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string tail;  // what the terminal shows last: the console's message, then the reason on stderr
    // Whether the run gets far enough to hide the cursor before it fails. If so, it must be shown
    // again exactly once, at the very end.
    bool hides;
  };
  const Case cases[] = {
      {{},
       kExitUsage,
       on_pty("Note: VORK will zap any line that does not have any alpha-numeric characters.\n"
              "vork: too few arguments: the listing to clean and the output file are both needed\n"),
       false},
      {{dir.path("none.lst"), dir.path("out.lst")},
       kExitInputMeasure,
       on_pty("\"!\nvork: cannot open '" + dir.path("none.lst") + "': No such file or directory\n"),
       false},
      {{dir.path("in.lst"), dir.path("out.lst"), "-5", dir.path("none.diz")},
       kExitDizOpen,
       on_pty("STRIPDIZ File           : Unable to open \""),
       true},
      {{dir.path("in.lst"), dir.path("out.lst"), "-p", dir.path("strip.diz")},
       kExitInvalidRatio,
       on_pty("       STRIPDIZ ratio          : invalid ratio!\nvork: '" + dir.path("strip.diz") +
              "' is given without a ratio switch (-0 to -9)\n") +
           kCursorShow,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.status));
    RunResult r = run_on_pty(c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.hides) {
      EXPECT_EQ(r.output.rfind(kCursorHide, 0), 0u);
      EXPECT_TRUE(r.output.ends_with(kCursorShow)) << r.output;
      EXPECT_EQ(r.output.find(kCursorShow), r.output.size() - 6);
    } else {
      EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "a cursor never hidden is left alone";
    }
    // Here the tail is only the start of the message, since the console goes on with the path in
    // its own form, ending in upper-case NONE.DIZ. It is therefore looked for anywhere, and the
    // end is checked separately.
    if (c.status == kExitDizOpen) {
      EXPECT_NE(r.output.find(c.tail), std::string::npos) << r.output;
      EXPECT_TRUE(r.output.ends_with(
          on_pty("NONE.DIZ\"!\nvork: cannot open '" + dir.path("none.diz") + "': No such file or directory\n") +
          kCursorShow))
          << r.output;
    } else {
      EXPECT_TRUE(r.output.ends_with(c.tail)) << r.output;
    }
  }
}

TEST(Terminal, DumbTerminalGetsNoControlSequences) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), listing(3000));
  for (const char* quiet : {"", "-q"}) {
    SCOPED_TRACE(quiet);
    std::vector<std::string> args = {dir.path("in.lst"), dir.path("out.lst")};
    // An empty string would still reach vork as an argument of its own, so the run without the
    // switch must leave it out.
    if (*quiet != '\0') args.emplace_back(quiet);
    RunResult r = run_on_pty(args, "dumb");
    ASSERT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\b'), std::string::npos);
    // In the plain run 100.00% must follow "Status: " directly, so a 00.00% drawn first would fail
    // the search.
    std::string status = *quiet != '\0' ? "                         Status: Working...Done!\n\n"
                                        : "                              Status: 100.00%\n\n";
    EXPECT_NE(r.output.find(on_pty("\n" + status)), std::string::npos) << r.output;
  }
}

TEST(Console, WholeRunOffATerminalIsPlainText) {
  ScratchDir dir;
  // Five lines with three entries, the figures the statistics must show. The continuation joins
  // ALPHA.ZIP's text, which leaves four lines in the output, and BETA.ZIP has no text, so it gets
  // the stock description.
  std::string input = "Our files\r\n" + entry("ALPHA.ZIP", "1200", "First file") + "\r\n" +
                      continuation("second line") + "\r\n" + entry("BETA.ZIP", "300", "") + "  \r\n" +
                      entry("GAMMA.ZIP", "45", "Third") + "\r\n";
  write_file(dir.path("Dir1.TXT"), input);
  // The mixed-case names and the upper-case -Q are deliberate: the console must show the names in
  // lower case and report quiet mode as on.
  RunResult r = run_vork({"Dir1.TXT", "Clean.TXT", "-w", "-Q"}, dir.dir());
  ASSERT_EQ(r.status, kExitOk);
  std::string output = read_file(dir.path("Clean.TXT"));
  EXPECT_EQ(output, "Our files\r\n" + entry("ALPHA.ZIP", "1200", "First file second line") + "\r\n" +
                        entry("BETA.ZIP", "300", "") + "  No description used.\r\n" +
                        entry("GAMMA.ZIP", "45", "Third") + "\r\n");

  // The seconds figure is the one thing that may differ.
  std::string console = r.output;
  const std::string about = "about (";
  std::size_t seconds = console.find(about);
  ASSERT_NE(seconds, std::string::npos) << console;
  seconds += about.size();
  std::size_t digits = console.find_first_not_of("0123456789", seconds);
  // Without at least one digit the replacement would insert "#" into empty brackets and hide a
  // missing figure.
  ASSERT_GT(digits, seconds);
  console.replace(seconds, digits - seconds, "#");
  // File names are padded to 40 columns: dir1.txt has eight characters, clean.txt nine.
  std::string pad(40 - 8, ' ');
  EXPECT_EQ(console,
            "\nVORK - BBS File Listing Cleaner v1.0\n"
            "       Strips colour codes, clutter and nuked files from your file listings.\n\n"
            "       Input File              : dir1.txt" +
                pad +
                "\n"
                "       Output File             : clean.txt" +
                std::string(40 - 9, ' ') +
                "\n"
                "       Strip PCBoard colors    : no\n"
                "       Strip Wild Cat colors   : no\n"
                "       Strip PIPE colors       : no\n"
                "       Strip ANSI colors       : no\n"
                "       Strip HIGH ASCII chars  : no\n"
                "       Strip ASCII graphics    : no\n"
                "       Strip NUKED files       : no\n"
                "       Strip ZIPZAP info       : no\n"
                "       Case SENSITIVE          : no\n"
                "       Use smart WORDWRAP      : yes\n"
                "       Run in QUIET mode       : yes\n"
                "       STRIPDIZ File           : none\n\n"
                "                         Status: Working...Done!\n\n"
                "             (Yikes and gadzooks!  That took about (#) seconds.)\n\n"
                "                           Total # of Files: 3       \n"
                "           Old # of Lines: 5                 New # of Lines: 4       \n"
                "           Old Filesize  : " +
                left8(input.size()) + "          New Filesize  : " + left8(output.size()) + "\n");

  // Not quiet: the status line is completed once, with nothing before its end.
  RunResult plain = run_vork({"Dir1.TXT", "Clean.TXT"}, dir.dir());
  ASSERT_EQ(plain.status, kExitOk);
  // The searched text runs unbroken from the last setting to the elapsed line, so anything written
  // before or after the single 100.00% would break the match.
  EXPECT_NE(plain.output.find("STRIPDIZ File           : none\n\n"
                              "                              Status: 100.00%\n\n"
                              "             (Yikes and gadzooks!  That took about ("),
            std::string::npos)
      << plain.output;
  EXPECT_EQ(plain.output.find("Status: 00.00%"), std::string::npos);
  EXPECT_EQ(plain.output.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace vork::test
