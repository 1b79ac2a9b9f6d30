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
  // The last line gets its CR LF too, so the result is a run of whole lines and can be joined to
  // kHeader or to another call with +.
  for (const std::string& line : each) all += line + "\r\n";
  return all;
}

// Neither line holds a file name or a date, so the expected outputs repeat both byte for byte,
// whether or not a layout is learned from the lines below them.
const std::string kHeader = "Files of the area\r\n-----------------\r\n";

/// A run of the binary over `input` with `switches` (and -q): what it writes
/// and what it says on standard error.
struct Case {
  // The label SCOPED_TRACE prints when a check fails; one that starts with "..." carries on from
  // the case before it.
  const char* what;
  std::string input;
  std::vector<std::string> switches;
  std::string output;
  // Compared as a whole, so an empty string demands that the run says nothing at all on standard
  // error.
  std::string errors;
};

/// Runs `c` and expects its output and its words on standard error, status 0.
void expect_run(const Case& c) {
  SCOPED_TRACE(c.what);
  // The case is const, so -q goes onto a copy; the table lists just the switches a case is about.
  std::vector<std::string> switches = c.switches;
  switches.push_back("-q");
  const Cleaned r = clean(c.input, switches);
  // EXPECT rather than ASSERT: after a wrong status the output and the messages are still
  // compared, and one run shows everything that differs.
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.output, c.output);
  EXPECT_EQ(r.errors, c.errors);
}

// Listings whose lines carry a date outside columns 24-31. Where enough lines agree, the columns
// are learned and named on standard error; otherwise the PCBoard columns hold, and the run warns
// if they yield no entry.
TEST(Layouts, WorkedExamples) {
  // The name fills columns 1-12, the size ends in column 20, the date takes 22-29 and the text
  // starts in 32: two columns left of the PCBoard layout, so under --layout=pcboard this is no
  // entry line.
  const std::string point = "2DAPT131.ARJ   55528 10-03-91  Point redirection package";
  const std::string fossil = "BNU17.ZIP     123456 11-12-92  FOSSIL driver";
  // A word stands where the size belongs, ending in column 20 like the numbers. The line still
  // counts as an entry because of its date, and -n drops it because it has no size.
  const std::string deleted = "DELETED1.ZIP DELETED 01-15-92  gone";
  const std::string learned22 =
      "vork: layout learned: MM-DD-YY dates in columns 22-29, sizes ending in column 20, text from column 32\n";
  // Here the date comes before the size: columns 14-22 hold "23 Jul 87", the size ends in 31 and
  // the text starts in 33. The two lines below pad their shorter names and sizes to end in the
  // same columns.
  const std::string habegger = "HABEGGER.587 23 Jul 87    14382 \"How the Fed Fooled Farmers\"";
  const std::string smith = "SMITH.123    01 Feb 88     1234 \"Title\"";
  const std::string jones = "JONES.456    15 Mar 89   999999 \"More\"";
  // The date sits in columns 54-61 of each copy, so the lines do agree on a place for it, but
  // nothing except the closing parenthesis follows. No text column can be taken from that, and the
  // PCBoard columns stay in force.
  const std::string ended = "NAME.ARC      7592  Some description of the file    (12-05-90)";
  // In the word wrap case the first line's text, "Point redirection package and a longer tail of",
  // is 46 characters; " words" would make it 52, over the 47 allowed, so it moves down. That case
  // runs without -n and therefore keeps DELETED1.ZIP. In the case with two dated header lines the
  // lost trailing blanks prove that FOO.ZIP was cleaned as an entry. The pcboard case also shows
  // that the switch and its value are read without regard to case, and that -n drops nothing when
  // no entry is found.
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
                        std::string(31, ' ') + "words that must wrap", "DELETED1.ZIP DELETED 01-15-92  gone", fossil}),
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
  for (const Case& c : cases) expect_run(c);
}

// Listings with no usable date column, where the file name in column 1 has to mark the entries.
// They differ in how the text follows the name: padded to one column, after a size, straight after
// the name, or on the next line.
TEST(Layouts, ListingsLedByFileNames) {
  // Column 14 follows from the longest 8.3 name: 12 characters and one blank fill columns 1-13.
  const std::string files_bbs_learned = "vork: layout learned: file names, no dates, text from column 14\n";
  const std::string unpadded_learned =
      "vork: layout learned: file names, no dates, text after each name, continued from column 14\n";
  // "Area 1: Utilities" has letters where the padding should be, and LONGNAME1.ZIP is 13
  // characters long, which pushes its text to column 15; neither fits the layout. In ASM&DOS1.doc
  // the number 80386 starts in column 14, so it is text and not a size. The bar stands in column
  // 30.
  const std::string files_bbs_in =
      lines({"020NUM.ZIP   Numbers to the USA", std::string(13, ' ') + "and Canada", "DNS          Domain Name Service",
             "Area 1: Utilities and more", "LONGNAME1.ZIP A name too long", "ASM&DOS1.doc 80386 \x1b[1massembler",
             std::string(29, ' ') + "| more", "386TECH.doc  Introduction", "8250.doc     Serial chip"});
  // The texts start in columns 7, 8, 9 and 10, one blank after each name, so there is no shared
  // text column to learn.
  const std::string unpadded_in =
      lines({"A.ZIP one", "Area 1: a title", "BB.ZIP two", "   and more", "CCC.ZIP three", "DDDD.ZIP four"});
  // Sizes of one to seven digits all end in column 20 and the text starts in 23. The dates in
  // parentheses stand in a different column on each line, and GONE.ZIP has blanks where its size
  // would be.
  const std::string sizes_in =
      lines({"2110KY.TXT      7592  ESC & CTRL sequences   (12-05-90)", "GONE.ZIP              Offline",
             "ANSI.ZIP       12345  ANSI art  (01-02-91)", "ZERO.ZIP           0  An empty file",
             "BIGFILE.ARC  1234567  Big one (03-04-91)"});
  // The name lines hold no description, since it stands on the indented line below, and their
  // dates have slashes and four-digit years. No layout fits, so the expected output is the input
  // itself.
  const std::string records_in = lines({"4btmutil.zip  12/15/2010 06:34 PM  11258 Bytes", "    Bottom utilities",
                                        "a.zip  12/16/2010 07:00 AM  9 Bytes", "    Another",
                                        "foobar.exe  01/02/2011 11:11 AM  12 Bytes", "    A third"});
  // The date lies in columns 24-31. This single line outweighs the four name-led lines around it
  // in the last case: nothing is learned, and as it is an entry, no warning is printed either.
  const std::string pcboard_line = "PCB.ZIP           123  01-02-95  text";
  // The second case adds two bars in column 12 to the one in column 30, which settles the bar's
  // column; even "and Canada", which had none, then gets one. In the unpadded -w case the width is
  // 79 - 14 = 65: "five " and sixty letters fill it exactly, so "bbbb c" goes to the next line. In
  // the separator case the text column is 12, but the colon in column 10 stops each line from
  // being an entry, so both messages appear.
  const Case cases[] = {
      {"FILES.BBS: DNS is an entry, the area title and the long name are headings, -a cleans only the text, "
       "a bar far out goes to column 14",
       files_bbs_in,
       {"-a", "-n"},
       lines({"020NUM.ZIP   Numbers to the USA", std::string(13, ' ') + "and Canada",
              "DNS          Domain Name Service", "Area 1: Utilities and more", "LONGNAME1.ZIP A name too long",
              "ASM&DOS1.doc 80386 assembler", std::string(13, ' ') + "more", "386TECH.doc  Introduction",
              "8250.doc     Serial chip"}),
       files_bbs_learned},
      {"... and with a bar learned the bar stands in column 12",
       files_bbs_in + lines({"X.ZIP        x", std::string(11, ' ') + "| y", std::string(11, ' ') + "| z"}),
       {},
       lines({"020NUM.ZIP   Numbers to the USA", std::string(11, ' ') + "| and Canada",
              "DNS          Domain Name Service", "Area 1: Utilities and more", "LONGNAME1.ZIP A name too long",
              "ASM&DOS1.doc 80386 \x1b[1massembler", std::string(11, ' ') + "| more", "386TECH.doc  Introduction",
              "8250.doc     Serial chip", "X.ZIP        x", std::string(11, ' ') + "| y",
              std::string(11, ' ') + "| z"}),
       "vork: layout learned: file names, no dates, text from column 14, continuation bar in column 12\n"},
      {"names and sizes: -n drops the entry without a size and the one of size 0",
       sizes_in,
       {"-n"},
       lines({"2110KY.TXT      7592  ESC & CTRL sequences   (12-05-90)", "ANSI.ZIP       12345  ANSI art  (01-02-91)",
              "BIGFILE.ARC  1234567  Big one (03-04-91)"}),
       "vork: layout learned: file names, no dates, sizes ending in column 20, text from column 23\n"},
      {"the unpadded FILES.BBS: a continuation goes to column 14",
       unpadded_in,
       {},
       lines({"A.ZIP one", "Area 1: a title", "BB.ZIP two", std::string(13, ' ') + "and more", "CCC.ZIP three",
              "DDDD.ZIP four"}),
       unpadded_learned},
      {"... and with -w joins the entry's text, which fills 65 columns",
       unpadded_in + lines({"EEEEE.ZIP five", "   " + std::string(60, 'a') + " bbbb c"}),
       {"-w"},
       lines({"A.ZIP one", "Area 1: a title", "BB.ZIP two and more", "CCC.ZIP three", "DDDD.ZIP four",
              "EEEEE.ZIP five " + std::string(60, 'a'), std::string(13, ' ') + "bbbb c"}),
       unpadded_learned},
      {"name, date, time and size with the text below: not learned, copied with the warning",
       records_in,
       {},
       records_in,
       "vork: no file entry found, so nothing was cleaned and the listing was copied as it stands: an entry line "
       "has a file name in column 1 and a date MM-DD-YY in columns 24-31\n"},
      {"--no-report keeps the warning that no entry was found",
       records_in,
       {"--no-report"},
       records_in,
       "vork: no file entry found, so nothing was cleaned and the listing was copied as it stands: an entry line "
       "has a file name in column 1 and a date MM-DD-YY in columns 24-31\n"},
      {"... but not the line that names a learned layout",
       sizes_in,
       {"-n", "--no-report"},
       lines({"2110KY.TXT      7592  ESC & CTRL sequences   (12-05-90)", "ANSI.ZIP       12345  ANSI art  (01-02-91)",
              "BIGFILE.ARC  1234567  Big one (03-04-91)"}),
       ""},
      {"a separator after the padding moves the text column, but an entry line has only blanks and a size there: "
       "no entry, and the warning says what was looked for",
       lines({"A.ZIP    : one", "BB.ZIP   : two", "CCC.ZIP  : three"}),
       {},
       lines({"A.ZIP    : one", "BB.ZIP   : two", "CCC.ZIP  : three"}),
       "vork: layout learned: file names, no dates, text from column 12\n"
       "vork: no file entry found, so nothing was cleaned and the listing was copied as it stands: an entry line "
       "has a file name in column 1 and its text from column 12\n"},
      {"a FILES.BBS with one line in the PCBoard columns keeps the PCBoard columns",
       lines({"020NUM.ZIP   Numbers to the USA", pcboard_line, "386TECH.doc  Introduction", "8250.doc     Serial chip",
              "ADVDOS.doc   Advanced"}),
       {"-n"},
       lines({"020NUM.ZIP   Numbers to the USA", pcboard_line, "386TECH.doc  Introduction", "8250.doc     Serial chip",
              "ADVDOS.doc   Advanced"}),
       ""},
  };
  for (const Case& c : cases) expect_run(c);
}

// A pipe can't be rewound, so the lines read for learning must be kept and then cleaned as well.
// DELETED1.ZIP goes only if the learned columns are in use; in the PCBoard columns there is no
// entry and the listing would be copied whole.
TEST(Layouts, ALearnedLayoutFromAPipe) {
  // The first lines are read ahead from a pipe as from a file.
  const std::string input =
      kHeader + lines({"2DAPT131.ARJ   55528 10-03-91  Point redirection package",
                       "DELETED1.ZIP DELETED 01-15-92  gone", "BNU17.ZIP     123456 11-12-92  FOSSIL driver"});
  ScratchDir dir;
  write_file(dir.path("in.lst"), input);
  // The shell's status is that of the last command in the pipeline, so r.status is vork's and not
  // cat's.
  const RunResult r =
      run_program("/bin/sh", {"-c", std::string("cat in.lst | ") + VORK_BINARY + " - - -q -n"}, dir.dir());
  EXPECT_EQ(r.status, kExitOk) << r.errors;
  // The full comparison also proves that standard output carries the listing and nothing else.
  EXPECT_EQ(r.output, kHeader + lines({"2DAPT131.ARJ   55528 10-03-91  Point redirection package",
                                       "BNU17.ZIP     123456 11-12-92  FOSSIL driver"}));
}

// A bad switch value has to end the run before the output is created, with a message that names
// the value and the accepted ones.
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
