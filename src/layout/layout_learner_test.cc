/*
 * Feeds small hand-written listings to the learner and checks the columns it settles on. `learned`
 * joins the lines into one buffer, cuts it with sample_lines, runs learn_layout and turns the
 * result into a short string, so that a table row can state the whole expected layout at once. The
 * first table covers the vote on dates and what follows when it fails, the second the vote on file
 * names, which the learner tries only when dates teach nothing. The remaining tests call the two
 * functions directly, for the limits of the sample and for dates led by the year.
 */
#include "layout/layout_learner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vork {
namespace {

/// The layout learned from `lines`, each ended by CR LF, as one line of
/// text: shape D S T bar; "names S T bar" (S 0 without sizes) or "unpadded T
/// bar" for a listing led by file names; or "pcboard".
std::string learned(const std::vector<std::string>& lines) {
  // The sampled lines are views into this buffer, so it must outlive the call to learn_layout.
  std::string input;
  for (const std::string& line : lines) input += line + "\r\n";
  const ListingLayout layout = learn_layout(sample_lines(input, true));
  // The learner returns this same constant wherever it declines, so "pcboard" shows that nothing
  // was learned but not which check decided it.
  if (layout == kPcboardLayout) return "pcboard";
  const std::string bar = layout.bar ? " bar" : "";
  switch (layout.lead) {
    case EntryLead::kName:
      return "names " + std::to_string(layout.size_column) + " " + std::to_string(layout.text_column) + bar;
    case EntryLead::kUnpaddedName:
      return "unpadded " + std::to_string(layout.text_column) + bar;
    // A dated layout leaves the switch for the return below, the only one that prints a shape and
    // a date column.
    case EntryLead::kDate:
      break;
  }
  return std::string(date_shape_name(layout.shape)) + " " + std::to_string(layout.date_column) + " " +
         std::to_string(layout.size_column) + " " + std::to_string(layout.text_column) + bar;
}

// In the first row "10-03-91" starts at index 21, so the date column is 22. The last digit of
// 55528 is at index 19, giving size column 20, and the text at index 31 gives column 32. The line
// with DELETED in place of a size still votes for the date and text columns, but not for the size
// column.
TEST(LayoutLearner, LearnsTheColumnsMostLinesCarry) {
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    std::string want;
  };
  // Two rows depend on less obvious steps. Where the date ends all three lines, 2 * 3 > 3 drops
  // the date layout and the file names vote instead. Where only a mark follows the date, no text
  // column is counted, so the fallback applies: date column 11 + width 9 + 2 = 22.
  const Row rows[] = {
      {"dates in 22-29, text from 32",
       {"2DAPT131.ARJ   55528 10-03-91  Point redirection package", "BNU17.ZIP     123456 11-12-92  FOSSIL driver",
        "DELETED1.ZIP DELETED 01-15-92  gone", "X.ZIP              1 01-01-93  more",
        "                               next"},
       "MM-DD-YY 22 20 32"},
      {"DD-Mon-YY, a counter kept as text",
       {"1950S.ZIP        7571 19-Jul-91  [03] 1950's recipes", "A.ZIP           12345 01-jan-92  [00] a",
        "B.ZIP             999 31-DEC-93  [10] b"},
       "DD-Mon-YY 23 21 34"},
      {"DD Mon YY, the size after the date",
       {"HABEGGER.587 23 Jul 87    14382 \"How the Fed Fooled Farmers\"", "SMITH.123    01 Feb 88     1234 \"Title\"",
        "JONES.456    15 Mar 89   999999 \"More\"", "                       continued"},
       "DD Mon YY 14 31 33"},
      {"the date ends every line: no dated columns, names and sizes lead",
       {"NAME.ARC      7592  Some description of the file    (12-05-90)",
        "NAME2.ARC     7592  Another description            (01-05-91)",
        "NAME3.ARC     7592  A third one                    (02-05-91)"},
       "names 18 21"},
      {"the date ends the lines of names of one length: nothing learned",
       {"NAME1.ARC     7592  Some description of the file    (12-05-90)",
        "NAME2.ARC     7592  Another description            (01-05-91)",
        "NAME3.ARC     7592  A third one                    (02-05-91)"},
       "pcboard"},
      {"fewer than three lines carry a date",
       {"Listing made 01-02-95", "Updated     03-04-96", "FOO.ZIP          123  01-02-95  text"},
       "pcboard"},
      {"the PCBoard date column ties the winner",
       {"A.ZIP            123  01-02-95  text", "B.ZIP             12 01-02-95  text",
        "C.ZIP            123  01-02-95  x", "D.ZIP             12 01-02-95  y"},
       "pcboard"},
      {"a tie between columns goes to the smaller",
       {"A.ZIP   12 01-02-95  t", "B.ZIP   12 01-02-95  t", "C.ZIP   12 01-02-95  t", "A.ZIP     12 01-02-95  t",
        "B.ZIP     12 01-02-95  t", "C.ZIP     12 01-02-95  t"},
       "MM-DD-YY 12 10 22"},
      {"a four-digit year is no date, a mark after the date is passed over",
       {"A.ZIP    12 12/15/2010 x", "B.ZIP    12 12/15/2010 x", "C.ZIP    12 12/15/2010 x", "A.ZIP    12 12/15/10* t",
        "B.ZIP    12 12/15/10+ t", "C.ZIP    12 12/15/10  t"},
       "MM/DD/YY 13 11 23"},
      {"a ':' glued to the text is text; commas and K in sizes; bars on continuations",
       {"#ROBO3.ARJ   134,757 03-Jul-92  :EGA/VGA/ Robomaze", "1HC.ARJ         153K 05-Apr-93  : HoosierCity",
        "1SCV14.ARJ    257600 23-Sep-92  :VGA/StelCon", "                          | more",
        "                          | more", "                               text"},
       "DD-Mon-YY 22 20 33 bar"},
      {"a ':' followed by a blank is a separator",
       {"A.ARJ   1 03-Jul-92 : text", "B.ARJ   2 03-Jul-92 : text", "C.ARJ   3 03-Jul-92 : text"},
       "DD-Mon-YY 11 9 23"},
      {"nothing counted after the date: text two columns after it",
       {"A.ARJ   1 03-Jul-92*", "B.ARJ   2 03-Jul-92+ ", "C.ARJ   3 03-Jul-92*"},
       "DD-Mon-YY 11 9 22"},
  };
  for (const Row& row : rows) EXPECT_EQ(learned(row.lines), row.want) << row.what;
}

// Five of the eight base lines vote, which passes the test for more than half (10 > 8). "80386"
// reads as a size, so that line votes for text column 20 instead of 14. The other four still carry
// column 14, and one size among five voters is too few for a size column.
TEST(LayoutLearner, LearnsListingsLedByFileNames) {
  // The lines of a FILES.BBS: names padded to column 14, two without an
  // extension, one whose text opens with a number, a heading, a name too long.
  const std::vector<std::string> files_bbs = {"020NUM.ZIP   Numbers to the USA", "DNS          Domain Name Service",
                                              "ASM&DOS1.doc 80386 assembler",    "Area 1: Utilities and more",
                                              "LONGNAME1.ZIP A name too long",   "386TECH.doc  Introduction",
                                              "BASIC.doc    Microsoft BASIC",    "8250.doc     Serial chip"};
  // Copies the base lines, so each row adds to a fresh listing and the rows stay independent.
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> lines = files_bbs;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    std::string want;
  };
  // Several rows sit right on a threshold. Text column 10 on two of four voters is enough (4 >=
  // 4), but on two of five it is not (4 < 5). Sizes need more than half: two of four give no size
  // column. A shared column also needs names of two lengths, since names of equal length followed
  // by a fixed gap line up by themselves.
  const Row rows[] = {
      {"FILES.BBS: text from 14, no size, no bar", files_bbs, "names 0 14"},
      {"names and sizes, the date after the text",
       {"2110KY.TXT      7592  ESC & CTRL sequences   (12-05-90)", "ANSI.ZIP       12345  ANSI art  (01-02-91)",
        "GONE.ZIP              Offline", "ZERO.ZIP           0  An empty file",
        "BIGFILE.ARC  1234567  Big one (03-04-91)"},
       "names 20 23"},
      {"sizes on no more than half the voters: no size column",
       {"A.ZIP      12  one", "BB.ZIP     12  two", "CCC.ZIP        three", "DDDD.ZIP       four"},
       "names 0 16"},
      {"a size glued to a letter is no size", {"A.ZIP  12a text", "BB.ZIP 12a text", "CCC.ZIP    x"}, "names 0 8"},
      {"bars on most continuation lines", with({"           | more", "           | more", "             more"}),
       "names 0 14 bar"},
      {"three voters at the least", {"AA.ZIP   text", "BBB.ZIP  text"}, "pcboard"},
      {"three voters", {"AA.ZIP   text", "BBB.ZIP  text", "C.ZIP    text"}, "names 0 10"},
      {"voters no more than half of the lines: nothing learned",
       {"AA.ZIP   text", "BBB.ZIP  text", "C.ZIP    text", "Area one", "Area two", "Area three"},
       "pcboard"},
      {"voters more than half of the lines",
       {"AA.ZIP   text", "BBB.ZIP  text", "C.ZIP    text", "DD.ZIP   text", "Area one", "Area two", "Area three"},
       "names 0 10"},
      {"names without an extension do not vote",
       {"DNS          x", "FIDO         y", "NETHFAQ      z", "A.ZIP        t", "BB.ZIP       u"},
       "pcboard"},
      {"the most frequent text column on fewer than half the voters: nothing learned",
       {"AA.ZIP   text", "BBB.ZIP  text", "C.ZIP  text", "DDDD.ZIP   text", "E.ZIP      text"},
       "pcboard"},
      {"the most frequent text column on half the voters",
       {"AA.ZIP   text", "BBB.ZIP  text", "C.ZIP  text", "DDDD.ZIP   text"},
       "names 0 10"},
      {"names of one length then a fixed gap: no column",
       {"AAAA.ZIP  12/15/2010 x", "BBBB.ZIP  12/15/2010 y", "CCCC.ZIP  12/15/2010 z"},
       "pcboard"},
      {"name, date, time, size, the text on the lines below: nothing learned",
       {"4btmutil.zip  12/15/2010 06:34 PM  11258 Bytes", "    Bottom utilities", "a.zip  12/16/2010 07:00 AM  9 Bytes",
        "    Another", "foobar.exe  01/02/2011 11:11 AM  12 Bytes", "    A third"},
       "pcboard"},
      {"one blank between name and text: the unpadded FILES.BBS",
       {"A.ZIP one", "BB.ZIP two", "CCC.ZIP three", "DDDD.ZIP four", "Area 1: a title", "   and more"},
       "unpadded 14"},
      {"one blank on no more than half the voters: nothing learned",
       {"A.ZIP one", "BB.ZIP two", "CCC.ZIP  three", "DDDD.ZIP  four", "E.ZIP   five", "FF.ZIP    six"},
       "pcboard"},
      {"one blank on fewer than three voters: nothing learned",
       {"A.ZIP one", "BB.ZIP two", "CCC.ZIP  three"},
       "pcboard"},
      {"one line with a date in the PCBoard columns: the PCBoard columns hold",
       with({"PCB.ZIP           123  01-02-95  text"}), "pcboard"},
  };
  for (const Row& row : rows) EXPECT_EQ(learned(row.lines), row.want) << row.what;
}

TEST(LayoutLearner, LooksAtTheFirstReadsOnly) {
  // 1,000 reads at most: dates on lines after them count for nothing.
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "heading line\r\n";
  // Five dated lines would be enough to win, as three suffice, so only the limit on reads can keep
  // them from being learned.
  for (int i = 0; i < 5; ++i) input += "A.ZIP   12 01-02-95  text\r\n";
  EXPECT_EQ(learn_layout(sample_lines(input, true)), kPcboardLayout);
  // A piece of a line too long to read whole is left out, though it counts as a read.
  std::string pieces = std::string(LineReader::kMaxLine - 1, 'x') + "A.ZIP   12 01-02-95  text\r\n";
  // The first piece stays in the sample. What follows it is skipped because the piece before it
  // was still open, hence one line and not two.
  EXPECT_EQ(sample_lines(pieces, true).size(), 1u);
  // No line that begins past the first MiB.
  const std::string mib(kSampleBytes - 1, 'x');
  // The long line and its line feed fill exactly kSampleBytes bytes, so A begins at index
  // 1,048,576, the first one past the limit.
  EXPECT_EQ(sample_lines(mib + "\nA\r\n", true).size(), 1u);
  EXPECT_EQ(sample_lines(mib + "\n", true).size(), 1u);
  // With one byte less, A begins at index 1,048,575, the last start still accepted.
  EXPECT_EQ(sample_lines(std::string(kSampleBytes - 2, 'x') + "\nA\r\n", true).size(),
            2u);  // the long line's first piece, and A
  // Bytes not all read: a last line without a line feed waits.
  EXPECT_EQ(sample_lines("A\r\nB", false).size(), 1u);
  // With the whole input at hand no more bytes can come, so B counts as a complete line.
  EXPECT_EQ(sample_lines("A\r\nB", true).size(), 2u);
  // An end-of-file mark stops the sampling even when the input is whole, so it does not become a
  // line.
  EXPECT_EQ(sample_lines("A\r\n\x1a", true).size(), 1u);
}

TEST(LayoutLearner, DatesThatReadOnlyYearFirst) {
  std::string input;
  // Three dates at the same index just reach the least count; with fewer, no date layout would be
  // learned and year_first could not be set.
  for (const char* date : {"94-12-31", "95-01-15", "93-07-04"})
    input += std::string("A.ZIP   12 ") + date + "  text\r\n";
  // Two conditions must hold: some date fails as month first, as 94 is no month, and every date is
  // a real day when read as year, month, day.
  EXPECT_TRUE(learn_layout(sample_lines(input, true)).year_first);
  // Both conditions fail here: each date is a real day read month first, and 12-31-94 read year
  // first would need a month 31.
  EXPECT_FALSE(
      learn_layout(sample_lines("A.ZIP   12 12-31-94  t\r\nB.ZIP   12 01-02-94  t\r\nC.ZIP   12 01-02-94  t\r\n", true))
          .year_first);
}

}  // namespace
}  // namespace vork
