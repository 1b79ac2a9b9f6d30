#include "filters/content_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "filters/trigger_scan.h"
#include "testing/reference_filters.h"

namespace vork {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::string Zipzap(std::string s) { return strip_zipzap(s); }
std::string Squeeze(std::string s) { return squeeze_graphics(s); }
std::string High(std::string s) { return strip_high_ascii(s); }

TEST(ContentTestTest, EveryRatio) {
  constexpr std::array<int, 6> kRatios = {-1, 0, 1, 2, 3, 9};
  struct Row {
    std::string text;
    std::array<bool, 6> want;  // for each ratio of kRatios
  };
  const Row rows[] = {
      {"", {false, false, false, false, false, false}},
      {"   ", {false, false, false, false, false, false}},
      {"---", {true, false, false, false, false, false}},
      {"a", {true, true, true, true, true, true}},
      {"- a -", {true, true, false, false, true, true}},
      {"*** a ***", {true, true, false, false, false, true}},
      {"ab!!!!", {true, true, false, false, true, true}},
      {"ab!!!", {true, true, false, true, true, true}},  // quotient 1 at ratio 2
      {"\xB0\xB1\xB2", {true, false, false, false, false, false}},
      {"\xB0"
       "a",
       {true, true, false, true, true, true}},
      {"\t", {true, false, false, false, false, false}},  // a tab is not a blank
      {"a\t\t", {true, true, false, false, true, true}},
      {"\0"s, {true, false, false, false, false, false}},  // a NUL is an other byte
      {"a\0b\0\0"s, {true, true, false, true, true, true}},
      {"ab   ", {true, true, true, true, true, true}},  // blanks weigh nothing
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < kRatios.size(); ++i) {
      EXPECT_EQ(content_test(row.text, kRatios[i]), row.want[i]) << row.text << " ratio " << kRatios[i];
    }
  }
}

TEST(ContentTestTest, MiddleRatiosTruncateTheQuotient) {
  // One letter against six other bytes: 6/ratio is 1 up to ratio 6 and 0 from 7 on.
  for (int ratio = 4; ratio <= 6; ++ratio) EXPECT_FALSE(content_test("*** a ***", ratio)) << ratio;
  for (int ratio = 7; ratio <= 9; ++ratio) EXPECT_TRUE(content_test("*** a ***", ratio)) << ratio;
}

TEST(ContentTestTest, LongLineIsCountedWhole) {
  const std::string text = std::string(40000, 'a') + std::string(40001, '-');
  EXPECT_FALSE(content_test(text, 1));
  EXPECT_TRUE(content_test(text, 2));
  EXPECT_TRUE(content_test(std::string(70000, '-') + "x", 0));
}

/// The letters and digits and the blanks of `text`, a byte at a time.
AlnumCounts ReferenceCounts(std::string_view text) {
  AlnumCounts counts;
  for (const char c : text) {
    if (reference::ref_alnum(c)) ++counts.alnum;
    if (c == ' ') ++counts.blanks;
  }
  return counts;
}

/// The content test of `text` at every ratio, and each count that feeds it,
/// against the byte-at-a-time reference. The counts read a copy in a heap
/// block of the text's own size, so that the address sanitizer sees any
/// read past its end.
void ExpectContentTestsAgree(const std::string& text) {
  const auto exact = std::make_unique<char[]>(text.size());
  std::memcpy(exact.get(), text.data(), text.size());
  const std::string_view copy(exact.get(), text.size());
  const AlnumCounts want = ReferenceCounts(text);
  const auto expect_counts = [&](const AlnumCounts& got, const char* how) {
    EXPECT_EQ(got.alnum, want.alnum) << how << " " << text.size();
    EXPECT_EQ(got.blanks, want.blanks) << how << " " << text.size();
  };
  expect_counts(count_alnum_blanks_by_words(copy), "words");
  for (const ScanKernel kernel : {ScanKernel::kSse2, ScanKernel::kSsse3, ScanKernel::kAvx2}) {
    if (scan_kernel_runs(kernel)) expect_counts(count_alnum_blanks_with(kernel, copy), "kernel");
  }
  for (int ratio = -1; ratio <= 9; ++ratio) {
    EXPECT_EQ(content_test(copy, ratio), reference::ref_content_test(text, ratio))
        << "ratio " << ratio << " length " << text.size() << " alnum " << want.alnum << " blanks " << want.blanks;
  }
}

/// Bytes of each kind the test weighs, the edges of the letter and digit
/// ranges and high bytes whose low seven bits are a letter, digit or blank
/// among them.
constexpr std::string_view kAlnums = "09AZaz5Mq";
constexpr std::string_view kOthers = "\t\0\r/:@[`{\x7f\x1b|-\x80\xa0\xb0\xb9\xc1\xda\xe1\xfa\xdb\xff"sv;

TEST(ContentTestTest, AgreesWithTheReferenceAtTheBoundary) {
  // For every length and ratio, texts whose other count lies just below, at
  // and just above the letters and digits times the ratio, where the
  // outcome flips; the rest are blanks, and the bytes are shuffled so that
  // each kind lands in every block of the vector counts and in their tails.
  std::mt19937 draw(7);
  for (std::size_t n = 0; n <= 140; ++n) {
    for (int ratio = 1; ratio <= 9; ++ratio) {
      for (std::size_t alnum = 0; alnum <= n; ++alnum) {
        const auto edge = static_cast<std::ptrdiff_t>(alnum) * ratio;
        for (std::ptrdiff_t other = edge - 1; other <= edge + 1; ++other) {
          if (other < 0 || static_cast<std::size_t>(other) > n - alnum) continue;
          std::string text(n, ' ');
          for (std::size_t i = 0; i < alnum; ++i) text[i] = kAlnums[i % kAlnums.size()];
          for (std::size_t i = 0; i < static_cast<std::size_t>(other); ++i) {
            text[alnum + i] = kOthers[(i + n) % kOthers.size()];
          }
          std::shuffle(text.begin(), text.end(), draw);
          ExpectContentTestsAgree(text);
        }
      }
    }
  }
}

TEST(ContentTestTest, AgreesWithTheReferenceOnDrawnTexts) {
  // Texts of any byte, and texts drawn mostly from letters and blanks with
  // a few other bytes, as descriptions are.
  std::mt19937 draw(31);
  std::uniform_int_distribution<int> length(0, 300);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int round = 0; round < 4000; ++round) {
    std::string text(static_cast<std::size_t>(length(draw)), ' ');
    for (char& c : text) {
      if (round % 2 == 0) {
        c = static_cast<char>(byte(draw));
        continue;
      }
      const int k = kind(draw);
      if (k < 6) c = kAlnums[static_cast<std::size_t>(byte(draw)) % kAlnums.size()];
      if (k == 6) c = kOthers[static_cast<std::size_t>(byte(draw)) % kOthers.size()];
    }
    ExpectContentTestsAgree(text);
  }
}

TEST(StripZipzapTest, LabelsAtTheVeryStart) {
  struct Row {
    std::string in;
    std::string want;
  };
  const Row rows[] = {
      {"Files: 3", ""},
      {"Files: ", ""},
      {"Compression Ratio: 50%", ""},
      {"Uncompressed Size: 12345", ""},
      {"Uploaded by: Joe", ""},
      {"Files:", "Files:"},
      {"Files:3", "Files:3"},
      {"files: 3", "files: 3"},
      {" Files: 3", " Files: 3"},
      {"Uploaded by:Joe", "Uploaded by:Joe"},
      {"Great game. Files: 3", "Great game. Files: 3"},
      {"Uploaded by", "Uploaded by"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(Zipzap(row.in), row.want) << row.in;
}

TEST(SqueezeGraphicsTest, Table) {
  struct Row {
    std::string in;
    std::string want;
  };
  const Row rows[] = {
      {"Hello   World", "Hello  World"},
      {"A-----B", "A--B"},
      {"Great game!!!", "Great game!"},
      {"Tetris clone -- VGA, Sound", "Tetris clone  VGA, Sound"},
      {"x - y", "x  y"},
      {"Hi... there", "Hi. there"},
      {"Cool!! --- Fun", "Cool! Fun"},
      {"Ver 2.0 (beta) 3D", "Ver 2.0 (beta) 3D"},
      {"((x))", "(x)"},
      {"Fast (386+) game", "Fast (386+  game"},
      {"=== Cool ===", " Cool  "},
      {"***NEW*** game", "*NEW*  game"},
      {"Best: 100%!!", "Best: 100% "},
      {"x \xDB\xDB\xDB y", "x  y"},
      {"-", ""},
      {"---", ""},
      {"", ""},
      {"a\r", "a"},
      {"a\rb", "a\rb"},
      {"a\r\r", "a"},
      {"a", "a"},
      {"ab", "ab"},
      // The same run, with the flag clear and with it set.
      {"a,, b", "a, b"},
      {"-AB!!", "-AB! "},
      // Around the shortcut for text the squeeze cannot change: two other
      // bytes at either end or three in the middle change it, two in the
      // middle do not, and neither does a one-byte word between runs.
      {",,a", ",a"},
      {"a,,", "a,"},
      {"a,,b", "a,,b"},
      {"a, ,b", "a,,b"},
      {"x,y,,z", "x,y,,z"},
      {"-a-", "-a-"},
      {"a\r,b", "a,b"},
      {"abcdefgh,, ,ijklmnop", "abcdefgh,,ijklmnop"},
      {"abcdefg,,", "abcdefg,"},
      {"abcdef, ,ghij", "abcdef,,ghij"},  // the run crosses an eight-byte boundary
      {"abcdefg, ,hij", "abcdefg,,hij"},
      // A NUL is an other byte, copied like one.
      {"a\0\0\0b"s, "a\0\0b"s},
      {"\0\0"s, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(Squeeze(row.in), row.want) << row.in;
}

TEST(SqueezeGraphicsTest, RunsFoundWhereverTheyStandInTheScan) {
  // The scan takes sixteen bytes at a time and the last ones in a window
  // that overlaps the one before: a run of three other bytes must be seen at
  // every offset, and two together must be left alone at every offset.
  for (std::size_t k = 2; k <= 36; ++k) {
    for (std::size_t m = 1; m <= 20; ++m) {
      const std::string front(k, 'a');
      const std::string back(m, 'b');
      EXPECT_EQ(Squeeze(front + ", ," + back), front + ",," + back) << k << " " << m;
      EXPECT_EQ(Squeeze(front + ",," + back), front + ",," + back) << k << " " << m;
      EXPECT_EQ(Squeeze(front + "\r," + back), front + "," + back) << k << " " << m;
    }
  }
}

TEST(SqueezeGraphicsTest, GraphicsRunsOfEveryLengthAgreeWithTheReference) {
  // A run of other bytes is dropped a vector at a time up to the byte before
  // the next letter or digit: the run's length, a CR inside it, what stands
  // in front (a byte kept in front of a word, or none) and whether a word
  // follows decide what is kept.
  const std::string fronts[] = {"", "ab", "a-b", "x."};
  const std::string backs[] = {"", "cd", "c"};
  for (std::size_t length = 1; length <= 40; ++length) {
    for (const std::size_t cr : {std::string::npos, std::size_t{0}, std::size_t{1}, length / 2, length - 1}) {
      std::string run(length, '\xB1');
      if (cr != std::string::npos) run[cr] = '\r';
      for (const std::string& front : fronts) {
        for (const std::string& back : backs) {
          const std::string in = front + run + back;
          EXPECT_EQ(Squeeze(in), reference::ref_squeeze_graphics(in)) << length << " " << cr << " " << front << back;
        }
      }
    }
  }
}

TEST(SqueezeGraphicsTest, LongLine) {
  std::string in;
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    in += "word ----- ";
    want += "word   ";
  }
  in += "end";
  want += "end";
  // The first run shrinks to its first and last byte; every later one, after
  // a byte kept in front of a word, keeps a blank in its second place.
  want.erase(4, 1);
  EXPECT_EQ(Squeeze(in), want);
}

TEST(StripHighAsciiTest, LettersBecomeAsciiTheRestGoes) {
  struct Row {
    std::string in;
    std::string want;
  };
  const Row rows[] = {
      {"\xC9\xCD\xBB Doom \xB0\xB1\xB2 II", " Doom  II"},  // boxes and shades go
      {"M\x81ller", "Muller"},
      {"an\xFFICE\xFFuser", "an ICE user"},  // the no-break space is a blank
      {"Stra\xE1"
       "e",
       "Strasse"},  // the text grows
      {"\x91\x92", "aeAE"},
      {"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F", "CueaaaaceeeiiiAA"},
      {"\x90\x93\x94\x95\x96\x97\x98\x99\x9A", "EooouuyOU"},
      {"\xA0\xA1\xA2\xA3\xA4\xA5", "aiounN"},
      {"\x9B\x9F\xA6\xE0\xE2\xFE", ""},  // no letter, or none of the Latin alphabet
      {"plain text\x7F", "plain text\x7F"},
      {"", ""},
      {"a\0\x80"
       "b"s,
       "a\0Cb"s},
      {"\xB0\xE1\xB0\xE1\xB0", "ssss"},  // removed bytes before a grown letter
      {"\xE1\xE1\xE1", "ssssss"},
  };
  for (const Row& row : rows) EXPECT_EQ(High(row.in), row.want) << row.in;
  EXPECT_EQ(High(std::string(70000, '\xB0') + "x" + std::string(10, '\xDB')), "x");
  EXPECT_EQ(High(std::string(70000, '\xE1')), std::string(140000, 's'));
}

}  // namespace
}  // namespace vork
