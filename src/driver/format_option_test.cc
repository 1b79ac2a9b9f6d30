#include "driver/format_option.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"

namespace vork {
namespace {

/// The command line "vork in out" and `tail`.
std::vector<std::string> command(const std::vector<std::string>& tail) {
  std::vector<std::string> args = {"vork", "in", "out"};
  args.insert(args.end(), tail.begin(), tail.end());
  return args;
}

/// The format `tail` chooses, as its name; "unknown X" for an unknown value X.
std::string chosen(const std::vector<std::string>& tail) {
  const FormatChoice choice = choose_format(command(tail));
  if (!choice.known) return "unknown " + choice.unknown;
  switch (choice.format) {
    case OutputFormat::kDir:
      return "dir";
    case OutputFormat::kJsonl:
      return "jsonl";
    case OutputFormat::kCsv:
      return "csv";
  }
  return "?";
}

TEST(ChooseFormat, NamesAnywhereAfterTheFileNames) {
  EXPECT_EQ(chosen({}), "dir");
  EXPECT_EQ(chosen({"--format=jsonl"}), "jsonl");
  EXPECT_EQ(chosen({"-p", "--format=csv", "-3"}), "csv");
  EXPECT_EQ(chosen({"--format=dir"}), "dir");
  EXPECT_EQ(chosen({"--FORMAT=Csv"}), "csv");
  EXPECT_EQ(chosen({"--format=csv", "--format=jsonl"}), "jsonl");
  EXPECT_EQ(chosen({"--format=xml"}), "unknown xml");
  EXPECT_EQ(chosen({"--format="}), "unknown ");
  EXPECT_EQ(chosen({"--format"}), "unknown ");
  EXPECT_EQ(chosen({"--format=json"}), "unknown json");
  EXPECT_EQ(chosen({"--format=csv", "--format=XML"}), "unknown XML");
  // Not a format argument at all: left to the other arguments' rules.
  EXPECT_EQ(chosen({"--formats=csv"}), "dir");
  EXPECT_EQ(chosen({"-format=csv"}), "dir");
  // The two file names are names, whatever they look like.
  EXPECT_EQ(choose_format({"vork", "--format=xml", "--format=csv"}).known, true);
}

/// The layout `tail` chooses: "auto", "pcboard", or "unknown X".
std::string layout_of(const std::vector<std::string>& tail) {
  const LayoutChoice choice = choose_layout(command(tail));
  if (!choice.known) return "unknown " + choice.unknown;
  return choice.learn ? "auto" : "pcboard";
}

TEST(ChooseLayout, AutoOrPcboardAnywhereAfterTheFileNames) {
  EXPECT_EQ(layout_of({}), "auto");
  EXPECT_EQ(layout_of({"-p", "--layout=pcboard"}), "pcboard");
  EXPECT_EQ(layout_of({"--LAYOUT=PCBoard", "-3"}), "pcboard");
  EXPECT_EQ(layout_of({"--layout=pcboard", "--layout=auto"}), "auto");
  EXPECT_EQ(layout_of({"--layout=wildcat"}), "unknown wildcat");
  EXPECT_EQ(layout_of({"--layout"}), "unknown ");
  EXPECT_EQ(layout_of({"--layouts=pcboard"}), "auto");  // no layout argument
  EXPECT_EQ(choose_layout({"vork", "--layout=x", "--layout=y"}).known, true);
}

/// The STRIPDIZ file name and the ratio that `tail` gives once the format
/// arguments are set aside.
std::string list_and_ratio(const std::vector<std::string>& tail) {
  const std::vector<std::string> args = without_format_arguments(command(tail));
  const std::optional<std::size_t> diz = stripdiz_argument(args);
  return (diz ? args[*diz] : "none") + " " + std::to_string(parse_options(args).ratio);
}

TEST(WithoutFormatArguments, AFormatIsNeverTheListNorTheRatio) {
  EXPECT_EQ(list_and_ratio({"-3", "--format=csv"}), "none 3");
  EXPECT_EQ(list_and_ratio({"-p", "--format=jsonl"}), "none -1");
  EXPECT_EQ(list_and_ratio({"-3", "list.txt", "--format=jsonl"}), "list.txt 3");
  EXPECT_EQ(list_and_ratio({"--format=jsonl", "-3", "list.txt"}), "list.txt 3");
  EXPECT_EQ(list_and_ratio({"-p", "-3", "--format=csv", "list.txt"}), "list.txt 3");
  EXPECT_EQ(list_and_ratio({"-3", "list.txt", "--layout=pcboard"}), "list.txt 3");
  EXPECT_EQ(list_and_ratio({"-3", "--layout=auto"}), "none 3");
  // The file names stay, even one spelled like a format argument.
  EXPECT_EQ(without_format_arguments({"vork", "--format=csv", "out", "--format=csv"}),
            (std::vector<std::string>{"vork", "--format=csv", "out"}));
}

}  // namespace
}  // namespace vork
