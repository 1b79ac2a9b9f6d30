#include "filters/content_filters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testing/reference_filters.h"

namespace vork {
namespace {

using namespace std::string_literals;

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
