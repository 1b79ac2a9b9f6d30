// The listing engine through the real binary: the bytes it writes for small
// fixture listings, and the counters it reports.
#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

// Also the line end that entry and continuation lines are written with, however they ended in the
// input.
const std::string kCrLf = "\r\n";

/// The three statistics lines as the report prints them.
std::string statistics(int files, int old_lines, int new_lines, std::size_t old_size, std::size_t new_size) {
  // The three lines come to roughly 200 bytes, well within 512, and snprintf would cut a longer
  // text rather than write past the end.
  char buf[512];
  // The numbers are left-aligned in eight columns, so the blanks after them are part of what the
  // tests search for.
  std::snprintf(buf, sizeof buf,
                "                           Total # of Files: %-8d\n"
                "           Old # of Lines: %-8d          New # of Lines: %-8d\n"
                "           Old Filesize  : %-8zu          New Filesize  : %-8zu\n",
                files, old_lines, new_lines, old_size, new_size);
  return buf;
}

// One listing with every kind of line, run with and without -n, to tie the written bytes to the
// counters.
TEST(Listing, HeaderEntriesNukedAndReport) {
  // The last header line ends in LF alone and holds escape sequences. It must come out unchanged,
  // although entry lines lose their colour codes under -p and are written with CR LF.
  std::string header = "  Welcome to the file area\r\n" + std::string(25, '=') + "\r\n\x1b[1mART\x1b[0m\n";
  // BAR.ZIP has size 0 and GONE.ZIP a word for its size, so -n drops both, BAR.ZIP along with its
  // continuation line. QUX.ZIP stays: its size is written "00", which is not taken for 0.
  std::string input = header +                                                    //
                      entry("FOO.ZIP", "12345", "@X0FGreat @X1Fgame!") + kCrLf +  //
                      continuation("second line") + kCrLf +                       //
                      entry("BAR.ZIP", "0", "nuked one") + kCrLf +                //
                      continuation("nuked continuation") + kCrLf +                //
                      entry("GONE.ZIP", "DEL", "deleted") + kCrLf +               //
                      entry("BAZ.ZIP", "1000", "") + kCrLf +                      //
                      entry("QUX.ZIP", "00", "last") + kCrLf;
  Cleaned c = clean(input, {"-p", "-n", "-q"});
  EXPECT_EQ(c.status, kExitOk);
  // The line of BAZ.ZIP ends right after its date, so the placeholder follows that line end and
  // stands on a line of its own. Where two blanks and a stripped text come after the date, as in
  // the heading tests, the placeholder stands on the entry line.
  std::string expected = header +                                                             //
                         entry("FOO.ZIP", "12345", "Great game!") + kCrLf +                   //
                         continuation("second line") + kCrLf +                                //
                         entry("BAZ.ZIP", "1000", "") + kCrLf + "No description used.\r\n" +  //
                         entry("QUX.ZIP", "00", "last") + kCrLf;
  EXPECT_EQ(c.output, expected);
  // The input has 3 header and 7 body lines, which makes 10. Written are the 3 header lines, two
  // for FOO.ZIP and one each for BAZ.ZIP and QUX.ZIP, which makes 7; BAZ.ZIP and its placeholder
  // count as one. The files are the three entries that stay.
  EXPECT_NE(c.console.find(statistics(3, 10, 7, input.size(), expected.size())), std::string::npos) << c.console;

  // Without -n the nuked entries stay.
  Cleaned all = clean(input, {"-p", "-q"});
  EXPECT_NE(all.output.find(entry("BAR.ZIP", "0", "nuked one") + kCrLf + continuation("nuked continuation")),
            std::string::npos);
  EXPECT_NE(all.output.find(entry("GONE.ZIP", "DEL", "deleted")), std::string::npos);
}

TEST(Listing, InputsWithoutBody) {
  Cleaned empty = clean("", {"-q"});
  EXPECT_EQ(empty.status, kExitOk);
  EXPECT_EQ(empty.output, "");
  // Empty input is a normal run: status 0, an empty output and a report full of zeros.
  EXPECT_NE(empty.console.find(statistics(0, 0, 0, 0, 0)), std::string::npos);

  // Without an entry the whole input is header, copied with its mixed line ends and with no line
  // end added to the last line. That line still counts, hence 3 lines.
  std::string text = "no dates here\r\njust text\nand a last line";
  Cleaned header_only = clean(text, {"-q"});
  EXPECT_EQ(header_only.output, text);
  EXPECT_NE(header_only.console.find(statistics(0, 3, 3, text.size(), text.size())), std::string::npos);
}

TEST(Listing, EndOfInput) {
  // A last line without a line end is processed like any other.
  Cleaned no_end = clean(entry("A.ZIP", "1", "first") + kCrLf + entry("B.ZIP", "2", "last one"), {"-q"});
  // Unlike a header line, an entry line that ends with the input gains CR LF.
  EXPECT_EQ(no_end.output, entry("A.ZIP", "1", "first") + kCrLf + entry("B.ZIP", "2", "last one") + kCrLf);
  // The blank after the 2 comes from the padding and keeps the search from matching 20 or 25.
  EXPECT_NE(no_end.console.find("Old # of Lines: 2 "), std::string::npos);

  // A DOS end-of-file byte after the last line is neither copied nor counted.
  std::string input = "header\r\n" + entry("A.ZIP", "1", "text") + kCrLf + "\x1a";
  Cleaned eof = clean(input, {"-q"});
  EXPECT_EQ(eof.output, "header\r\n" + entry("A.ZIP", "1", "text") + kCrLf);
  EXPECT_NE(eof.console.find("Old # of Lines: 2 "), std::string::npos);
  Cleaned header_eof = clean("only header\r\n\x1a", {"-q"});
  EXPECT_EQ(header_eof.output, "only header\r\n");

  // The input ends while the last entry is open: its prefix, no line end.
  Cleaned open = clean(entry("A.ZIP", "1", "@X0F") + kCrLf, {"-p", "-q"});
  // With -p nothing is left of the text. The placeholder is written when another entry or a
  // heading follows, and here none does, so the output stops after the 33 columns before the text.
  // Other tests in this file expect the same ending for a last entry without text.
  EXPECT_EQ(open.output, entry("A.ZIP", "1", "").substr(0, 31) + "  ");
}

TEST(Listing, LongLinesStayWhole) {
  std::string long_text(300, 'x');
  // The texts are 300 and 5000 characters, far wider than the screen; without -w they must not be
  // wrapped or cut.
  std::string input = entry("A.ZIP", "1", long_text) + kCrLf + continuation(std::string(5000, 'y')) + kCrLf;
  Cleaned c = clean(input, {"-q"});
  EXPECT_EQ(c.output, input);
  EXPECT_NE(c.console.find("Total # of Files: 1 "), std::string::npos);
}

TEST(Listing, LineEndsOfEveryKind) {
  // Descriptions end at their own line end; every body line is written with CR LF.
  std::string input = "header lf\n" + entry("A.ZIP", "1", "lf only") + "\n" + continuation("cr lf") + kCrLf +
                      continuation("lf again") + "\n";
  // The header keeps its LF, while the three body lines, two of which came with LF, leave with CR
  // LF.
  Cleaned c = clean(input, {"-q"});
  EXPECT_EQ(c.output, "header lf\n" + entry("A.ZIP", "1", "lf only") + kCrLf + continuation("cr lf") + kCrLf +
                          continuation("lf again") + kCrLf);
}

// When texts are dropped, the remaining ones move up so that the first stands on the entry line
// and the rest stay continuation lines.
TEST(Listing, SurvivingTextsCloseUp) {
  // The entry's own text is dropped: the first survivor moves onto the entry line.
  std::string input = entry("A.ZIP", "1", "----") + kCrLf + continuation("") + kCrLf + continuation("first words") +
                      kCrLf + continuation("more words") + kCrLf + entry("B.ZIP", "2", "!!!") + kCrLf +
                      continuation("***") + kCrLf;
  Cleaned c = clean(input, {"-0", "-q"});
  // A.ZIP loses "----" and the empty line, so "first words" moves up. B.ZIP loses both of its
  // texts and is the last entry, so its line stays open, without a placeholder or a line end.
  EXPECT_EQ(c.output, entry("A.ZIP", "1", "first words") + kCrLf + continuation("more words") + kCrLf +
                          entry("B.ZIP", "2", "") + "  ");
}

// Each description passes through several filters, and the results depend on their order. A case
// pins one such dependency, or what a single filter removes.
TEST(Listing, PipelineOrder) {
  struct Case {
    std::string description;
    std::vector<std::string> switches;
    // An empty string and "-" differ: the first means that an empty description was written with
    // its line end, the second that the text was dropped and the entry is still open when the
    // input ends.
    std::string written;  // on the entry line; "-" for none
  };
  // The same text appears with and without a switch where it matters: "@X0F@X1F" vanishes with -p
  // and is ordinary text without it. "Uploaded by:Joe" stays because the blank after the colon is
  // missing. Graphics are cut out without closing the gap, so "clone -- VGA" keeps two blanks. The
  // last literal is split after \xE1 because a hex escape takes in every hex digit that follows,
  // and the "e" is one.
  const Case cases[] = {
      // The content test sees high ASCII still in the text.
      {"\xB0\xB1\xB2\xB3 ok", {"-s", "-1"}, "-"},
      {"\xB0\xB1\xB2 okay", {"-s", "-1"}, "okay"},
      // ... and graphics still in it.
      {"*** a ***", {"-g", "-1"}, "-"},
      {"*** ab ***", {"-g", "-0"}, "ab"},
      // Emptiness is tested after the filters: ZIPZAP lines vanish.
      {"Files: 3", {"-z"}, "-"},
      {"Uploaded by: Joe", {"-z"}, "-"},
      {"Uploaded by:Joe", {"-z"}, "Uploaded by:Joe"},
      // A survivor of blanks only is written as an empty description.
      {"\xDB \xDB", {"-s"}, ""},
      // Colour codes are stripped before the content test.
      {"@X0F@X1F", {"-p"}, "-"},
      {"@X0F@X1F", {}, "@X0F@X1F"},
      {"|0FHi@0F@ there\x1b[1;33m!", {"-i", "-c", "-a"}, "Hi there!"},
      {"Tetris clone -- VGA, Sound", {"-g"}, "Tetris clone  VGA, Sound"},
      {"\t\ttabs stay\t", {}, "\t\ttabs stay\t"},
      {"trailing blanks   ", {}, "trailing blanks"},
      // An ANSI sequence ends at its final byte, whichever it is.
      {"\x1b[?7lGreat game for kids", {"-a"}, "Great game for kids"},
      {"\x1b[1Mx \x1b[?25lX\x1b[sY", {"-a"}, "x XY"},
      // -s writes the letters of code page 437 as ASCII and the no-break space as a blank.
      {"an\xFFICE\xFFuser,\xFFyou\xFFwill\xFFlove\xFFthis", {"-s"}, "an ICE user, you will love this"},
      {"M\x81ller \x84\x94\x81 Stra\xE1"
       "e \xDB\xDB",
       {"-s"},
       "Muller aou Strasse"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> switches = c.switches;
    switches.push_back("-q");
    Cleaned got = clean(entry("A.ZIP", "1", c.description) + kCrLf, switches);
    // The 33 columns before the text: name, size and date up to column 31, then two blanks.
    std::string prefix = entry("A.ZIP", "1", "").substr(0, 31) + "  ";
    // Without a survivor the input ends with the entry still open.
    std::string expected = c.written == "-" ? prefix : prefix + c.written + kCrLf;
    // The description is added to the message because these cases have no name of their own.
    EXPECT_EQ(got.output, expected) << c.description;
  }
}

/// A listing, the switches it is cleaned with (quietly), and the listing
/// that must come out.
struct CleanCase {
  const char* name;
  std::string input;
  std::vector<std::string> switches;
  std::string expected;
};

/// Cleans the input of every case and compares the output.
template <std::size_t N>
void expect_cleaned(const CleanCase (&cases)[N]) {
  // N is deduced from the array passed in, so a table can grow without a count to keep in step.
  for (const CleanCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> switches = c.switches;
    switches.push_back("-q");
    // Just the written listing is compared; tests that care about the status or the counters check
    // them separately.
    EXPECT_EQ(clean(c.input, switches).output, c.expected);
  }
}

// A body line that is neither an entry nor a continuation is a heading. From there on lines are
// copied byte for byte until the next entry line, and the entry before the heading is closed
// first.
TEST(Listing, HeadingLinesAndTheLinesUnderThemAreCopied) {
  const std::string a = entry("A.ZIP", "1000", "First text") + kCrLf;
  const std::string b = entry("B.ZIP", "2000", "Second text") + kCrLf;
  // Starts with a blank line, which belongs to the copied block and must not be dropped as an
  // empty text.
  const std::string title = "\r\nPCBoard VROOM Overlay Size Adjustment\r\n-------------------------------------\r\n";
  // Full of things that cleaning would change under an entry: trailing blanks, a continuation line
  // with extra blanks, a bare LF and a line of blanks only. Any of them altered means the copying
  // stopped too early.
  const std::string under = "Area 2: " + std::string(30, '=') + "  \r\n" + continuation("  under the title  ") + kCrLf +
                            "   (All BTNxxxxx.xxx can be downloaded)\n" + std::string(40, ' ') + kCrLf;
  // Forty dashes put a dash in column 26, where a date in columns 24-31 has its first one; that
  // ends the header, yet the line is no entry. In the case of the nuked entry, the heading also
  // ends the dropping: the lines below it stay. In the last case a blank may stand for the leading
  // zero of a month or day, but the letter O in "05-1O-85" spoils the date, so that line and the
  // one below it are copied, with the blanks before "under" intact.
  const CleanCase cases[] = {
      {"a title, its underline and a blank line before it pass through", a + title + b, {}, a + title + b},
      {"every line up to the next entry line stays as it stands", a + under + b, {}, a + under + b},
      {"an entry without text before a heading gets the placeholder",
       entry("A.ZIP", "1000", "@X0F") + kCrLf + title + b,
       {"-p"},
       entry("A.ZIP", "1000", "") + "  No description used.\r\n" + title + b},
      {"lines that end the header without being entries are copied too",
       "Name  Size  Date\r\n" + std::string(40, '-') + "\r\n  menu text   \r\n" + a,
       {},
       "Name  Size  Date\r\n" + std::string(40, '-') + "\r\n  menu text   \r\n" + a},
      {"a heading after a nuked entry stays; the nuked entry's lines go",
       entry("W.ZIP", "NUKED", "gone") + kCrLf + continuation("gone too") + kCrLf + under + b,
       {"-n"},
       under + b},
      {"word wrap writes the entry's text before the heading",
       a + continuation("and more") + kCrLf + title + b,
       {"-w"},
       entry("A.ZIP", "1000", "First text and more") + kCrLf + title + b},
      {"spoiled dates, single-digit months and days",
       entry("A.ZIP", "1", "one", " 5-10-85") + kCrLf + entry("B.ZIP", "2", "two", "05- 1-85") + kCrLf +
           entry("X.ZIP", "3", "three", "05-1O-85") + kCrLf + continuation("   under the bad date") + kCrLf,
       {},
       entry("A.ZIP", "1", "one", " 5-10-85") + kCrLf + entry("B.ZIP", "2", "two", "05- 1-85") + kCrLf +
           entry("X.ZIP", "3", "three", "05-1O-85") + kCrLf + continuation("   under the bad date") + kCrLf},
  };
  expect_cleaned(cases);

  // Copied lines count as lines written, never as files.
  const std::string input = "Header\r\n" + a + title + b;
  // One header line, two entries and the three lines of the title make 6, both read and written,
  // and since nothing changes the sizes are equal too.
  const Cleaned run = clean(input, {"-q"});
  EXPECT_NE(run.console.find(statistics(2, 6, 6, input.size(), input.size())), std::string::npos) << run.console;
}

TEST(Listing, WhereTheTextOfALineBegins) {
  // Ends with the date in column 31, so what a case appends starts in column 32: one blank puts
  // the text in column 33, two put it in the usual column 34.
  const std::string bare = entry("A.ZIP", "1", "");  // 31 bytes
  const std::string b = entry("B.ZIP", "2", "Next") + kCrLf;
  // An entry whose text began in column 33 keeps that column for whatever is written there, be it
  // a text that moves up or the placeholder. Continuation text always ends up in column 34 behind
  // a bar in column 32, wherever it started. One bar before the text is taken as the line's own
  // and replaced; a second one, or one that opens a code such as |0F, is kept as text.
  const CleanCase cases[] = {
      {"text in column 33 keeps its column", bare + " Xtight text" + kCrLf, {}, bare + " Xtight text" + kCrLf},
      {"... with word wrap too", bare + " Xtight text" + kCrLf, {"-w"}, bare + " Xtight text" + kCrLf},
      {"... and what follows a dropped one takes its place",
       bare + " =====" + kCrLf + continuation("next line") + kCrLf + bare + " =====" + kCrLf + b,
       {"-0"},
       bare + " next line" + kCrLf + bare + " No description used.\r\n" + b},
      {"a continuation line's text from column 32",
       bare + "  First" + kCrLf + std::string(31, ' ') + "different words" + kCrLf,
       {},
       bare + "  First" + kCrLf + continuation("different words") + kCrLf},
      {"... or from column 3",
       bare + "  First" + kCrLf + "  early text" + kCrLf,
       {},
       bare + "  First" + kCrLf + continuation("early text") + kCrLf},
      {"a bar out of its column that opens the text is the line's own",
       bare + "  First" + kCrLf + std::string(32, ' ') + "|receipts, customers" + kCrLf + "   |  Manages" + kCrLf,
       {},
       bare + "  First" + kCrLf + continuation("receipts, customers") + kCrLf + continuation("Manages") + kCrLf},
      {"... a second bar after the line's own is text, and so is a bar opening a PIPE code",
       bare + "  First" + kCrLf + continuation("|receipts") + kCrLf + std::string(32, ' ') + "|0Fcode" + kCrLf,
       {},
       bare + "  First" + kCrLf + continuation("|receipts") + kCrLf + continuation("|0Fcode") + kCrLf},
      {"the bar in column 32 is not",
       bare + "  First" + kCrLf + std::string(31, ' ') + "|glued" + kCrLf + continuation("   spaced") + kCrLf,
       {},
       bare + "  First" + kCrLf + continuation("glued") + kCrLf + continuation("spaced") + kCrLf},
  };
  expect_cleaned(cases);
}

// Lines are read in pieces of 65536 bytes. A later piece must not be judged as if it were a new
// line, whatever stands in its first columns.
TEST(Listing, LinesLongerThanAPieceStayOneLine) {
  const std::string a = entry("A.ZIP", "1", "start") + kCrLf;
  const std::string b = entry("B.ZIP", "2", "Next") + kCrLf;
  // 33 columns of prefix and 65503 letters make exactly 65536 bytes, so what a case appends is the
  // start of the second piece.
  const std::string piece_end(65536 - 33, 'x');  // fills the first piece of a line after its 33 columns
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
    int files;
  };
  // In the second case the later piece reads like the entry B.ZIP but is written as a continuation
  // line of A.ZIP, so the count is 2 files and not 3; the substr takes off its CR LF. The heading
  // of 70000 characters also spans two pieces and must come out without a break between them.
  const Case cases[] = {
      {"a header line whose second piece has a dash in column 26 still belongs to the header",
       std::string(65536, 'h') + std::string(25, ' ') + "-rest\r\n" + a,
       std::string(65536, 'h') + std::string(25, ' ') + "-rest\r\n" + a, 1},
      {"a description line's later piece is more text of its entry, though it reads like an entry",
       a + continuation(piece_end + b) + b,
       a + continuation(piece_end) + kCrLf + continuation(b.substr(0, b.size() - 2)) + kCrLf + b, 2},
      {"... with its leading blanks removed", a + continuation(piece_end + "    more") + kCrLf + b,
       a + continuation(piece_end) + kCrLf + continuation("more") + kCrLf + b, 2},
      {"a heading line is copied whole", a + std::string(70000, '=') + kCrLf + b,
       a + std::string(70000, '=') + kCrLf + b, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cleaned run = clean(c.input, {"-q"});
    EXPECT_EQ(run.output.size(), c.expected.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, over 64 KB each, on
    // a failure; the sizes checked above give the first hint instead.
    EXPECT_TRUE(run.output == c.expected);
    EXPECT_NE(run.console.find("Total # of Files: " + std::to_string(c.files) + " "), std::string::npos);
  }
}

// A description that contains a phrase from the list is dropped, and the texts left close up as in
// the other tests.
TEST(Listing, StripdizListDropsDescriptions) {
  ScratchDir dir;
  std::string input = entry("A.ZIP", "1", "@X0FFREE Games inside") + kCrLf + continuation("keep this line") + kCrLf +
                      continuation("Call our BBS now") + kCrLf + entry("B.ZIP", "2", "Totally free") + kCrLf +
                      entry("C.ZIP", "3", "Free stuff") + kCrLf;
  write_file(dir.path("in.lst"), input);
  // Blanks before a phrase don't count, or "call our bbs" would not be found. The blank after the
  // final "free" does: "Free stuff" contains "free " and goes, while "Totally free" ends without
  // it and stays. The empty line can't be an entry either, since an empty phrase would be found in
  // every text. The last phrase has no line end and still works.
  write_file(dir.path("diz.txt"), "Free Games\r\n  call our bbs\r\n\r\nfreeware\r\n   \r\nfree\x20");
  RunResult r = run_vork({"in.lst", "out.lst", "-5", "diz.txt"}, dir.dir());
  EXPECT_EQ(r.status, kExitOk);
  // Every description holds an entry: the colour code and the case do not hide it.
  EXPECT_EQ(read_file(dir.path("out.lst")), entry("A.ZIP", "1", "keep this line") + kCrLf + entry("B.ZIP", "2", "") +
                                                "  Totally free\r\n" + entry("C.ZIP", "3", "") + "  ");
  // The list's name is padded with blanks in the report, and the ratio 1:5 comes from the switch
  // -5.
  EXPECT_NE(r.output.find("       STRIPDIZ File           : diz.txt                                 \n"
                          "       STRIPDIZ ratio          : 1:5\n" +
                          std::string(33, ' ') + "Sorting "),
            std::string::npos);
  EXPECT_NE(r.output.find(std::string(43, ' ')), std::string::npos);
  // The sorting of the list has to be reported as done before the pass shows its final status.
  EXPECT_NE(r.output.find(" Done!\n\n" + std::string(30, ' ') + "Status: 100.00%\n\n"), std::string::npos);
}

}  // namespace
}  // namespace vork::test
