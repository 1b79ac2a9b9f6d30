#include "driver/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vork {
namespace {

/// The switches a command line sets, spelled as the letters of the set
/// switches in usage order, then the ratio, then the STRIPDIZ argument.
struct Scan {
  std::string switches;
  int ratio;
  std::string stripdiz;  // empty: none
};

/// True when `options` strips the colour family of that name.
bool strips(const RunOptions& options, std::string_view family) {
  for (std::size_t i = 0; i < kColorFamilies.size(); ++i) {
    if (kColorFamilies[i].name == family) return (options.colors & family_bit(i)) != 0;
  }
  ADD_FAILURE() << "no family " << family;
  return false;
}

Scan scan(std::vector<std::string> tail) {
  std::vector<std::string> args = {"vork", "in", "out"};
  args.insert(args.end(), tail.begin(), tail.end());
  RunOptions o = parse_options(args);
  Scan s;
  const std::pair<bool, char> flags[] = {
      {strips(o, "PCBoard"), 'p'}, {strips(o, "Wild Cat"), 'c'}, {strips(o, "PIPE"), 'i'},
      {strips(o, "ANSI"), 'a'},    {o.high_ascii, 's'},          {o.graphics, 'g'},
      {o.nuked, 'n'},              {o.zipzap, 'z'},              {o.case_sensitive, 'u'},
      {o.wordwrap, 'w'},           {o.quiet, 'q'}};
  for (auto [set, letter] : flags) {
    if (set) s.switches += letter;
  }
  s.ratio = o.ratio;
  std::optional<std::size_t> diz = stripdiz_argument(args);
  s.stripdiz = diz ? args[*diz] : "";
  return s;
}

#define EXPECT_SCAN(tail, sw, r, diz)            \
  do {                                           \
    Scan got = scan tail;                        \
    EXPECT_EQ(got.switches, sw) << #tail;        \
    EXPECT_EQ(got.ratio, r) << #tail;            \
    EXPECT_EQ(got.stripdiz, diz) << #tail;       \
  } while (0)

TEST(ParseOptions, SwitchesRatioAndStripdizArgument) {
  EXPECT_SCAN(({}), "", -1, "");
  EXPECT_SCAN(({"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z", "-u", "-w", "-q"}), "pciasgnzuwq", -1, "");
  // Only the first two characters count, after lower-casing.
  EXPECT_SCAN(({"-P"}), "p", -1, "");
  EXPECT_SCAN(({"-pcb"}), "p", -1, "");
  EXPECT_SCAN(({"-"}), "", -1, "");
  EXPECT_SCAN(({"p"}), "", -1, "");
  // The ratio is the second character when it is a digit, whatever the first.
  EXPECT_SCAN(({"-12"}), "", 1, "");
  EXPECT_SCAN(({"x7"}), "", 7, "");
  EXPECT_SCAN(({"-5", "-0", "-q"}), "q", 0, "");
  // Three arguments: a file name in third place is ignored.
  EXPECT_SCAN(({"diz"}), "", -1, "");
  // Four or more: the last argument names the list unless it is a switch,
  // and that name sets no ratio.
  EXPECT_SCAN(({"-5", "diz"}), "", 5, "diz");
  EXPECT_SCAN(({"-5", "a1.lst"}), "", 5, "a1.lst");
  EXPECT_SCAN(({"-p", "a1.lst"}), "p", -1, "a1.lst");
  EXPECT_SCAN(({"-p", "-5"}), "p", -1, "-5");
  EXPECT_SCAN(({"-5", "-w"}), "w", 5, "");
  EXPECT_SCAN(({"-5", "-quick.lst"}), "q", 5, "");
  EXPECT_SCAN(({"-w", "-3", "-P", "list.txt"}), "pw", 3, "list.txt");
}

TEST(ParseOptions, FirstTwoArgumentsAreNamesOnly) {
  RunOptions o = parse_options({"vork", "-p", "-c"});
  EXPECT_EQ(o.colors, 0u);
}

TEST(Requested, HelpAndVersionAnywhereButAsTheListName) {
  struct Case {
    std::vector<std::string> args;
    Request request;
  };
  const Case cases[] = {
      {{"vork"}, Request::kRun},
      {{"vork", "-h"}, Request::kHelp},
      {{"vork", "in", "-V"}, Request::kVersion},
      {{"vork", "in", "out", "-v", "-H"}, Request::kRun},  // letter case counts here
      {{"vork", "in", "out", "-help"}, Request::kRun},
      {{"vork", "in", "out", "-5", "-h"}, Request::kRun},  // the list's name
      {{"vork", "in", "out", "-5", "--version"}, Request::kVersion},
      {{"vork", "in", "out", "--format=csv"}, Request::kRun},
      {{"vork", "--version", "-h"}, Request::kVersion},
  };
  for (const Case& c : cases) EXPECT_EQ(requested(c.args), c.request) << c.args.back();
  // A long option is never the list's name.
  EXPECT_EQ(stripdiz_argument({"vork", "in", "out", "-5", "--format=csv"}), std::nullopt);
}

TEST(LooksLikeOption, SwitchesRatiosAndLongOptionsOnly) {
  for (const char* option : {"-p", "-Q", "-pcboard", "-0", "-12", "--help", "--x"}) {
    EXPECT_TRUE(looks_like_option(option)) << option;
  }
  for (const char* name : {"-", "./-p", "-x", "a5.lst", "out.lst", ""}) EXPECT_FALSE(looks_like_option(name)) << name;
}

TEST(IsSwitch, RatioSwitchesAndNamesAreNotSwitches) {
  EXPECT_TRUE(is_switch("-Q"));
  EXPECT_TRUE(is_switch("-wide"));
  EXPECT_FALSE(is_switch("-5"));
  EXPECT_FALSE(is_switch("list.txt"));
  EXPECT_FALSE(is_switch("-x"));
  EXPECT_FALSE(is_switch(""));
}

}  // namespace
}  // namespace vork
