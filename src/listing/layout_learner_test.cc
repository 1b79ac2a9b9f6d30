/*
 * Checks which column layout learn_layout finds in the lines that sample_lines picks from the
 * start of a listing. The first test runs a table of small listings through `learned`, which turns
 * the layout into short text to compare. The others check the limits of the sample and the order
 * of year, month and day in the dates. Where no other layout wins, the expected answer is
 * kPcboardLayout.
 */
#include "listing/layout_learner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vork {
namespace {

/// The layout learned from `lines`, each ended by CR LF, as one line of
/// text: shape D S T bar, or "pcboard".
std::string learned(const std::vector<std::string>& lines) {
  std::string input;
  for (const std::string& line : lines) input += line + "\r\n";
  const ListingLayout layout = learn_layout(sample_lines(input, true));
  // "pcboard" stands for the whole layout being equal, so a row that wants it does not tell
  // whether those columns were learned or fallen back on.
  if (layout == kPcboardLayout) return "pcboard";
  return std::string(date_shape_name(layout.shape)) + " " + std::to_string(layout.date_column) + " " +
         std::to_string(layout.size_column) + " " + std::to_string(layout.text_column) + (layout.bar ? " bar" : "");
}

// Columns count from 1, and S is the column where the size ends, not where it starts. In the first
// row the size 55528 fills columns 16 to 20, the date 22 to 29, and the text starts in 32 after
// two blanks: "MM-DD-YY 22 20 32". Where the size follows the date, as in the HABEGGER row, the
// date starts in 14, the size ends in 31 and the text starts in 33.
TEST(LayoutLearner, LearnsTheColumnsMostLinesCarry) {
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    std::string want;
  };
  // Some rows differ by little. In the tie between columns, three dates start in 12 and three in
  // 14, and 12 wins. A ':' glued to its text in column 33 is where the text starts, but in
  // "03-Jul-92 : text" the ':' stands in 21 and the text starts in 23. With no text at all, a date
  // in 11 to 19 puts the text in 22.
  const Row rows[] = {
      {"dates in 22-29, text from 32",
       {"2DAPT131.ARJ   55528 10-03-91  Point redirection package", "BNU17.ZIP     123456 11-12-92  FOSSIL driver",
        "DELETED1.ZIP DELETED 01-15-92  gone", "X.ZIP              1 01-01-93  more", "                               next"},
       "MM-DD-YY 22 20 32"},
      {"DD-Mon-YY, a counter kept as text",
       {"1950S.ZIP        7571 19-Jul-91  [03] 1950's recipes", "A.ZIP           12345 01-jan-92  [00] a",
        "B.ZIP             999 31-DEC-93  [10] b"},
       "DD-Mon-YY 23 21 34"},
      {"DD Mon YY, the size after the date",
       {"HABEGGER.587 23 Jul 87    14382 \"How the Fed Fooled Farmers\"", "SMITH.123    01 Feb 88     1234 \"Title\"",
        "JONES.456    15 Mar 89   999999 \"More\"", "                       continued"},
       "DD Mon YY 14 31 33"},
      {"the date ends every line: the PCBoard columns",
       {"NAME.ARC      7592  Some description of the file    (12-05-90)",
        "NAME2.ARC     7592  Another description            (01-05-91)",
        "NAME3.ARC     7592  A third one                    (02-05-91)"},
       "pcboard"},
      {"fewer than three lines carry a date",
       {"Listing made 01-02-95", "Updated     03-04-96", "FOO.ZIP          123  01-02-95  text"}, "pcboard"},
      {"the PCBoard date column ties the winner",
       {"A.ZIP            123  01-02-95  text", "B.ZIP             12 01-02-95  text", "C.ZIP            123  01-02-95  x",
        "D.ZIP             12 01-02-95  y"},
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
        "1SCV14.ARJ    257600 23-Sep-92  :VGA/StelCon", "                          | more", "                          | more",
        "                               text"},
       "DD-Mon-YY 22 20 33 bar"},
      {"a ':' followed by a blank is a separator",
       {"A.ARJ   1 03-Jul-92 : text", "B.ARJ   2 03-Jul-92 : text", "C.ARJ   3 03-Jul-92 : text"},
       "DD-Mon-YY 11 9 23"},
      {"nothing counted after the date: text two columns after it",
       {"A.ARJ   1 03-Jul-92*", "B.ARJ   2 03-Jul-92+ ", "C.ARJ   3 03-Jul-92*"}, "DD-Mon-YY 11 9 22"},
  };
  // EXPECT_EQ lets the remaining rows run after a failure, and `what` names the row that failed.
  for (const Row& row : rows) EXPECT_EQ(learned(row.lines), row.want) << row.what;
}

TEST(LayoutLearner, LooksAtTheFirstReadsOnly) {
  // 1,000 reads at most: dates on lines after them count for nothing.
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "heading line\r\n";
  // Five dated lines in one column would be enough to win, as three are in the table above, so the
  // PCBoard answer shows that they were not looked at.
  for (int i = 0; i < 5; ++i) input += "A.ZIP   12 01-02-95  text\r\n";
  EXPECT_EQ(learn_layout(sample_lines(input, true)), kPcboardLayout);
  // A piece of a line too long to read whole is left out, though it counts as a read.
  std::string pieces = std::string(LineReader::kMaxLine - 1, 'x') + "A.ZIP   12 01-02-95  text\r\n";
  // The rest of the long line looks like an entry, but its columns do not count from the line's
  // start.
  EXPECT_EQ(sample_lines(pieces, true).size(), 1u);
  // No line that begins past the first MiB.
  const std::string mib(kSampleBytes - 1, 'x');
  // The x's and the line feed fill exactly kSampleBytes bytes, so A begins at that index, just
  // outside the sample. With one x fewer, as in the third check, it begins on the last index
  // inside and is taken.
  EXPECT_EQ(sample_lines(mib + "\nA\r\n", true).size(), 1u);
  EXPECT_EQ(sample_lines(mib + "\n", true).size(), 1u);
  EXPECT_EQ(sample_lines(std::string(kSampleBytes - 2, 'x') + "\nA\r\n", true).size(), 2u);  // the long line's first piece, and A
  // Bytes not all read: a last line without a line feed waits.
  EXPECT_EQ(sample_lines("A\r\nB", false).size(), 1u);
  // With all bytes read, the same unended B is a whole line and counts.
  EXPECT_EQ(sample_lines("A\r\nB", true).size(), 2u);
  // A lone 0x1A byte after the last line feed adds no line to the sample.
  EXPECT_EQ(sample_lines("A\r\n\x1a", true).size(), 1u);
}

TEST(LayoutLearner, DatesThatReadOnlyYearFirst) {
  std::string input;
  for (const char* date : {"94-12-31", "95-01-15", "93-07-04"}) input += std::string("A.ZIP   12 ") + date + "  text\r\n";
  // 94, 95 and 93 can be neither a month nor a day, so these dates make sense only with the year
  // first.
  EXPECT_TRUE(learn_layout(sample_lines(input, true)).year_first);
  // Read year first, 12-31-94 would have month 31 and 01-02-94 would have day 94, so the year
  // stays last.
  EXPECT_FALSE(learn_layout(sample_lines("A.ZIP   12 12-31-94  t\r\nB.ZIP   12 01-02-94  t\r\nC.ZIP   12 01-02-94  t\r\n",
                                         true))
                   .year_first);
}

}  // namespace
}  // namespace vork
