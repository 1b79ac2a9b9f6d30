#include "filters/color_strippers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "testing/reference_filters.h"

namespace vork {
namespace {

using namespace std::string_literals;

std::string Pcb(std::string s) { return strip_pcboard_colors(s); }
std::string Wc(std::string s) { return strip_wildcat_colors(s); }
std::string Pipe(std::string s) { return strip_pipe_colors(s); }
std::string Ansi(std::string s) { return strip_ansi(s); }
std::string All(std::string s) { return strip_all_colors(s); }

struct Row {
  std::string in;
  std::string want;
};

TEST(ColorStrippersTest, PcBoard) {
  const Row rows[] = {
      {"@X0FHello", "Hello"},
      {"Fun @X0Bgame@X07", "Fun game"},
      {"@X07@X1F", ""},
      {"", ""},
      {"no codes here", "no codes here"},
      {"@x0FHi", "@x0FHi"},  // small x
      {"@X0fHi", "@X0fHi"},  // small f is not a code character
      {"@X0GHi", "@X0GHi"},
      {"@", "@"},
      {"@X", "@X"},
      {"@X0", "@X0"},  // cut short by the end
      {"a@X0", "a@X0"},
      {"@@X0FHi", "@Hi"},  // a lead-in right before a real code
      {"@X0@X1FHi", "@X0Hi"},
      {"@X@X0F0F", "@X0F"},                      // one pass: bytes brought together are not looked at again
      {"@X0F@0F@|0F\x1b[0m", "@0F@|0F\x1b[0m"},  // other families stay
      {"a\0@X0Fb"s, "a\0b"s},
      {"@X\0F"s, "@X\0F"s},
  };
  for (const Row& row : rows) EXPECT_EQ(Pcb(row.in), row.want) << row.in;
}

TEST(ColorStrippersTest, WildCat) {
  const Row rows[] = {
      {"@0F@Hello", "Hello"}, {"a@0F@b@1E@c", "abc"},
      {"@0F Hi", "@0F Hi"},   {"Call @12 noon", "Call @12 noon"},  // no closing at sign
      {"@0f@Hi", "@0f@Hi"},   {"@@0F@Hi", "@Hi"},
      {"@1@2F@x", "@1x"},     {"@0F@0F@", "0F@"},
      {"@@0F@0F@", "@0F@"},   {"@", "@"},
      {"@0", "@0"},           {"@0F", "@0F"},
      {"x@0F", "x@0F"},       {"@X0FHi", "@X0FHi"},
      {"a@0F@\0b"s, "a\0b"s}, {"@0\0@"s, "@0\0@"s},
  };
  for (const Row& row : rows) EXPECT_EQ(Wc(row.in), row.want) << row.in;
}

TEST(ColorStrippersTest, Pipe) {
  const Row rows[] = {
      {"|0FHello", "Hello"}, {"a|0Fb|1Ec", "abc"}, {"|23text", "text"},   {"|99", ""}, {"|0fHi", "|0fHi"},
      {"||0FHi", "|Hi"},     {"|0|1FHi", "|0Hi"},  {"||0F0F", "|0F"},     {"|", "|"},  {"|0", "|0"},
      {"a|0", "a|0"},        {"|\0F"s, "|\0F"s},   {"\0|0F\0"s, "\0\0"s},
  };
  for (const Row& row : rows) EXPECT_EQ(Pipe(row.in), row.want) << row.in;
}

TEST(ColorStrippersTest, Ansi) {
  const Row rows[] = {
      {"\x1b[0mHi", "Hi"},
      {"a\x1b[1;33mb\x1b[0mc", "abc"},
      {"\x1b[2Jok", "ok"},
      {"\x1b[12;5Hok", "ok"},
      {"ab\x1b[0m", "ab"},
      {"\x1b[?7lGreat game for kids", "Great game for kids"},  // any final byte ends it
      {"\x1b[?25lX\x1b[sY", "XY"},
      {"\x1b[1Mx", "x"},
      {"\x1b[Mx", "x"},
      {"\x1b[1@x", "x"},  // 0x40 and 0x7E are the ends of the final bytes' range
      {"\x1b[1~x", "x"},
      {"\x1b[1;33 Hello", "ello"},  // the blank is an intermediate byte, H the final
      {"\x1bHi", "\x1bHi"},         // an escape byte without "[" is an ordinary byte
      {"\x1b", "\x1b"},
      {"a\x1b", "a\x1b"},
      {"\x1b[", ""},
      {"\x1b[1;3", ""},  // cut short by the end: removed
      // A byte that is neither a parameter nor a final byte ends the sequence
      // and stays; an escape byte there opens the next one.
      {"\x1b[1\x1b[2mX", "X"},
      {"\x1b[0\rok", "\rok"},
      {"\x1b[1\x7Fm", "\x7Fm"},
      {"\x1b[5\xB0\xB1", "\xB0\xB1"},
      {"\x1b[1\0mX"s, "\0mX"s},
      {"\x1b\x1b[0m[1mX", "\x1b[1mX"},  // one pass: bytes brought together are not looked at again
      {"a\0\x1b[0m\0"s, "a\0\0"s},
  };
  for (const Row& row : rows) EXPECT_EQ(Ansi(row.in), row.want) << row.in;
}

TEST(ColorStrippersTest, EachFinalByteEndsASequence) {
  for (int final_byte = 0x40; final_byte <= 0x7E; ++final_byte) {
    EXPECT_EQ(Ansi("\x1b[1"s + static_cast<char>(final_byte) + "ok"), "ok") << final_byte;
  }
}

TEST(ColorStrippersTest, ChainOrderMatters) {
  EXPECT_EQ(Pcb(Pipe("@X0|0FF")), "");
  EXPECT_EQ(Pipe(Pcb("@X0|0FF")), "@X0F");
  // The full chain removes ANSI, then PIPE, then Wild Cat, then PCBoard codes.
  EXPECT_EQ(All("@X0|0FF"), "");
  EXPECT_EQ(All("|0\x1b[mF"), "");  // ANSI before PIPE
  EXPECT_EQ(All("@0|1EF@"), "");    // PIPE before Wild Cat
  EXPECT_EQ(All("@X@0F@0F"), "");   // Wild Cat before PCBoard
  EXPECT_EQ(All("@X0F|07@0E@\x1b[0mFun"), "Fun");
}

/// The set of the one family of that name.
ColorSet family(std::string_view name) {
  for (std::size_t i = 0; i < kColorFamilies.size(); ++i) {
    if (kColorFamilies[i].name == name) return family_bit(i);
  }
  ADD_FAILURE() << "no family " << name;
  return 0;
}

TEST(ColorStrippersTest, NamedFamiliesInTableOrder) {
  const ColorSet every = family("PCBoard") | family("Wild Cat") | family("PIPE") | family("ANSI");
  // PCBoard, then Wild Cat, then PIPE, then ANSI: the reverse of strip_all_colors.
  EXPECT_EQ(
      [&] {
        std::string t = "@X0|0FF";
        return strip_colors(t, every);
      }(),
      "@X0F");
  EXPECT_EQ(
      [&] {
        std::string t = "|0\x1b[mF";
        return strip_colors(t, every);
      }(),
      "|0F");
  struct Case {
    ColorSet families;
    std::string want;
  };
  const std::string mixed = "@X0F|07@0E@\x1b[0mFun";
  const Case cases[] = {
      {0, mixed},
      {family("PCBoard"), "|07@0E@\x1b[0mFun"},
      {family("Wild Cat"), "@X0F|07\x1b[0mFun"},
      {family("PIPE"), "@X0F@0E@\x1b[0mFun"},
      {family("ANSI"), "@X0F|07@0E@Fun"},
      {family("PIPE") | family("ANSI"), "@X0F@0E@Fun"},
      {every, "Fun"},
  };
  for (const Case& c : cases) {
    std::string text = mixed;
    EXPECT_EQ(strip_colors(text, c.families), c.want) << c.families;
  }
}

/// The passes of `families` one after the other, each the plain version
/// of one family's pass, in the order of kColorFamilies or in its reverse.
std::string one_by_one(std::string text, ColorSet families, bool reverse) {
  using Pass = std::string (*)(std::string_view);
  Pass passes[kColorFamilies.size()] = {};
  passes[family_index('p')] = reference::ref_strip_pcboard;
  passes[family_index('c')] = reference::ref_strip_wildcat;
  passes[family_index('i')] = reference::ref_strip_pipe;
  passes[family_index('a')] = reference::ref_strip_ansi;
  for (std::size_t k = 0; k < kColorFamilies.size(); ++k) {
    const std::size_t i = reverse ? kColorFamilies.size() - 1 - k : k;
    if (families & family_bit(i)) text = passes[i](text);
  }
  return text;
}

/// Holds the one pass over every set of families, and strip_all_colors,
/// against the passes one by one for `text`; false at the first difference.
bool same_as_one_by_one(const std::string& text) {
  const ColorSet every = family_bit(kColorFamilies.size()) - 1;
  for (ColorSet families = 0; families <= every; ++families) {
    std::string got = text;
    strip_colors(got, families);
    const std::string want = one_by_one(text, families, false);
    if (got != want) {
      ADD_FAILURE() << "strip_colors of \"" << text << "\", families " << families << ": \"" << got << "\", want \""
                    << want << "\"";
      return false;
    }
  }
  std::string got = text;
  strip_all_colors(got);
  if (got != one_by_one(text, every, true)) {
    ADD_FAILURE() << "strip_all_colors of \"" << text << "\": \"" << got << "\"";
    return false;
  }
  return true;
}

TEST(ColorStrippersTest, OnePassAsPassesOneByOne) {
  // Codes of one family that another's codes make or break, named.
  const Row rows[] = {
      {"@1@XAB2@", ""},       // taking out @XAB makes the Wild Cat code @12@
      {"|1@X0FF", ""},        // and the PIPE code |1F
      {"\x1b[@X0Fm", ""},     // and the ANSI sequence a final byte later
      {"@@X0F0F@", ""},       // PCBoard first: @0F@ is then whole
      {"@X0|1F", "@X0"},      // the PCBoard pass has passed @X0 by when |1F goes
      {"@0F@X1", "X1"},       // Wild Cat takes the at sign PCBoard could not use
      {"|0\x1b[mF", "|0F"},   // ANSI goes last
      {"\x1b|@X0F1F[m", ""},  // three deep: PCBoard makes PIPE, PIPE makes ANSI
      {"@X0F|07@0E@\x1b[0mFun", "Fun"},
  };
  const ColorSet every = family_bit(kColorFamilies.size()) - 1;
  for (const Row& row : rows) {
    std::string text = row.in;
    EXPECT_EQ(strip_colors(text, every), row.want) << row.in;
    EXPECT_TRUE(same_as_one_by_one(row.in));
  }
  // Every text of up to four bytes over the bytes codes are made of; then
  // longer texts of code pieces, drawn with a fixed seed.
  const std::string_view bytes = "@X|\x1b[0F;m";
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1, from = 0; length <= 4; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t t = from; t < to; ++t) {
      for (const char c : bytes) texts.push_back(texts[t] + c);
    }
    from = to;
  }
  const std::string_view pieces[] = {"@", "@X", "|",    "\x1b", "\x1b[", "[", "0", "F",    "A9",
                                     ";", "m",  "@X0F", "@1E@", "|07",   " ", "G", "\x7f", "\x1b[1;33m"};
  std::mt19937 draw(31);
  for (int n = 0; n < 10000; ++n) {
    std::string text;
    for (int k = static_cast<int>(draw() % 12); k > 0; --k) text += pieces[draw() % std::size(pieces)];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    if (!same_as_one_by_one(text)) break;  // one failure tells enough
  }
}

TEST(ColorLeadInsTest, FoundAtEveryOffset) {
  // Sixteen bytes at a time, the last ones in an overlapping window, then
  // eight and one: a lead byte must be found wherever it stands.
  const struct {
    char lead;
    ColorSet families;
  } leads[] = {{'@', family("PCBoard") | family("Wild Cat")}, {'|', family("PIPE")}, {'\x1b', family("ANSI")}};
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t at = 0; at < n; ++at) {
      for (const auto& lead : leads) {
        std::string text(n, 'a');
        text[at] = lead.lead;
        EXPECT_EQ(color_lead_ins(text), lead.families) << n << " " << at << " " << lead.lead;
        EXPECT_EQ(find_color_lead_in(text, 0), at) << n << " " << at << " " << lead.lead;
        EXPECT_EQ(find_color_lead_in(text, at + 1), n) << n << " " << at << " " << lead.lead;
      }
    }
    EXPECT_EQ(color_lead_ins(std::string(n, 'a')), 0u) << n;
  }
}

TEST(ColorStrippersTest, LongLines) {
  const std::string filler(40000, 'x');
  EXPECT_EQ(Pcb(filler + "@X0F" + filler + "@X0"), filler + filler + "@X0");
  EXPECT_EQ(Wc(filler + "@0F@" + filler + "@0F"), filler + filler + "@0F");
  EXPECT_EQ(Pipe("|0F" + filler + "|0F" + filler + "|0"), filler + filler + "|0");
  EXPECT_EQ(Ansi(filler + "\x1b[0m" + filler + "\x1b[1;"), filler + filler);
}

}  // namespace
}  // namespace vork
