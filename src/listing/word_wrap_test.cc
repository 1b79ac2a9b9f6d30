#include "listing/word_wrap.h"

#include <string>

#include <gtest/gtest.h>

#include "layout/listing_layout.h"

namespace vork {
namespace {

/// A word of `width` letters.
std::string w(std::size_t width, char letter = 'a') { return std::string(width, letter); }

/// What WordWrap::wrap writes for `text`; every line end it writes is
/// counted once in `lines_written`.
std::string wrapped(const std::string& text) {
  MemoryOutput out;
  WordWrap wrap;
  ListingWriter writer(OutputFormat::kDir, kPcboardLayout);
  PassCounts stats;
  EXPECT_EQ(wrap.wrap(text, writer, out, stats), PassResult::kGoOn);
  const std::string written(out.bytes());
  std::int64_t line_ends = 0;
  for (std::size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 1)) ++line_ends;
  EXPECT_EQ(stats.lines_written, line_ends) << text;
  return written;
}

/// A line break of the wrapped text: the line end and the continuation prefix.
const std::string kBreak = "\r\n" + kPcboardLayout.continuation_prefix();

TEST(WordWrap, FillsLinesOfFortyFiveColumns) {
  // Widths 20 and 24 share a line (45 with their blank); 1 more does not fit.
  EXPECT_EQ(wrapped(w(20) + " " + w(24, 'b') + " c"), w(20) + " " + w(24, 'b') + kBreak + "c");
  EXPECT_EQ(wrapped(w(20) + " " + w(25, 'b')), w(20) + kBreak + w(25, 'b'));
  EXPECT_EQ(wrapped(w(45)), w(45));
  EXPECT_EQ(wrapped(w(44) + " b"), w(44) + kBreak + "b");
  // Words of different input lines join freely; runs of blanks become one.
  EXPECT_EQ(wrapped("  one   two  three  "), "one two three");
  EXPECT_EQ(wrapped(""), "");
  EXPECT_EQ(wrapped("     "), "");
}

TEST(WordWrap, WideWordsStandAlone) {
  // A first word of 46 leaves the entry line empty; the next word starts
  // another line and the ones after it join that line.
  EXPECT_EQ(wrapped(w(46) + " b c d"), kBreak + w(46) + kBreak + "b c d");
  // A 60-character word in the middle takes a line of its own.
  EXPECT_EQ(wrapped("aa " + w(60, 'x') + " bb cc"), "aa" + kBreak + w(60, 'x') + kBreak + "bb cc");
  EXPECT_EQ(wrapped(w(70, 'x')), kBreak + w(70, 'x'));
}

TEST(WordWrap, ColourCodesTakeNoRoom) {
  // Ten-letter words behind a code of each family, then a one-letter word: 45.
  const std::string coloured =
      "@X0F" + w(10) + " |0F" + w(10, 'b') + " @0F@" + w(10, 'c') + " \x1b[1;31m" + w(10, 'd') + " e";
  EXPECT_EQ(wrapped(coloured + " f"), coloured + kBreak + "f");
  // A word that is only a code has width 0 but costs its blank: 43 + 1 + 0 + 1 leaves no room for "b".
  EXPECT_EQ(wrapped(w(43) + " @X0F b"), w(43) + " @X0F" + kBreak + "b");
  EXPECT_EQ(wrapped(w(43) + " b"), w(43) + " b");
  // The column advances by what a second stripping leaves: «@X@X0F0F» measures
  // 4 wide, then costs only its blank.
  EXPECT_EQ(wrapped(w(40) + " @X@X0F0F b"), w(40) + " @X@X0F0F b");
  EXPECT_EQ(wrapped(w(40) + " @X@X0F0F b c"), w(40) + " @X@X0F0F b c");
  EXPECT_EQ(wrapped(w(40) + " @X@X0F0F b c d"), w(40) + " @X@X0F0F b c" + kBreak + "d");
}

}  // namespace
}  // namespace vork
