/*
 * Checks how a command-line word is classified: as something that looks like an option, as a
 * switch rather than a ratio or a file name, and as a long option with its value.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vork {
namespace {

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

TEST(OptionValue, TheNameInAnyCaseThenEqualsOrNothing) {
  struct Case {
    std::string_view argument;
    std::optional<std::string_view> value;
  };
  // An empty text means the name matched without a value, while {} means no match: --formats only
  // begins with the name. The first equals sign splits, so --Format==x gives =x.
  const Case cases[] = {
      {"--format=csv", "csv"}, {"--FORMAT=Csv", "Csv"}, {"--format=", ""}, {"--format", ""}, {"--Format==x", "=x"},
      {"--formats=csv", {}},   {"-format=csv", {}},     {"--form", {}},    {"", {}},         {"--layout=auto", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(option_value(c.argument, "--format"), c.value) << c.argument;
}

}  // namespace
}  // namespace vork
