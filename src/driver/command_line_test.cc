#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vork {
namespace {

/// The command line "vork in out" and `tail`.
std::vector<std::string> command(const std::vector<std::string>& tail) {
  std::vector<std::string> args = {"vork", "in", "out"};
  args.insert(args.end(), tail.begin(), tail.end());
  return args;
}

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

Scan scan(const std::vector<std::string>& tail) {
  const CommandLine line = read_command_line(command(tail));
  const RunOptions& o = line.options;
  Scan s;
  const std::pair<bool, char> flags[] = {{strips(o, "PCBoard"), 'p'},
                                         {strips(o, "Wild Cat"), 'c'},
                                         {strips(o, "PIPE"), 'i'},
                                         {strips(o, "ANSI"), 'a'},
                                         {o.high_ascii, 's'},
                                         {o.graphics, 'g'},
                                         {o.nuked, 'n'},
                                         {o.zipzap, 'z'},
                                         {o.case_sensitive, 'u'},
                                         {o.wordwrap, 'w'},
                                         {o.quiet, 'q'}};
  for (auto [set, letter] : flags) {
    if (set) s.switches += letter;
  }
  s.ratio = o.ratio;
  s.stripdiz = line.list.value_or("");
  return s;
}

#define EXPECT_SCAN(tail, sw, r, diz)      \
  do {                                     \
    Scan got = scan tail;                  \
    EXPECT_EQ(got.switches, sw) << #tail;  \
    EXPECT_EQ(got.ratio, r) << #tail;      \
    EXPECT_EQ(got.stripdiz, diz) << #tail; \
  } while (0)

TEST(ReadCommandLine, SwitchesRatioAndStripdizArgument) {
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
  // A long option is never the list's name.
  EXPECT_SCAN(({"-5", "--no-report"}), "", 5, "");
  EXPECT_SCAN(({"-5", "--version"}), "", 5, "");
}

TEST(ReadCommandLine, FirstTwoArgumentsAreNamesOnly) {
  const CommandLine line = read_command_line({"vork", "-p", "-c"});
  EXPECT_EQ(line.options.colors, 0u);
  EXPECT_EQ(line.input, "-p");
  EXPECT_EQ(line.output, "-c");
  EXPECT_FALSE(read_command_line({"vork", "in"}).has_names);
}

TEST(ReadCommandLine, HelpAndVersionAnywhereButAsTheListName) {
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
      // The list is the last argument once the format and layout are set
      // aside, for the request as for the run.
      {{"vork", "in", "out", "--format=csv", "-V"}, Request::kVersion},
      {{"vork", "in", "out", "--Layout=auto", "-h"}, Request::kHelp},
      {{"vork", "in", "out", "-5", "-h", "--format=csv"}, Request::kRun},
  };
  for (const Case& c : cases) EXPECT_EQ(read_command_line(c.args).request, c.request) << c.args.back();
}

/// The format `tail` chooses, as its name; "refused" with the first line of
/// the refusal when it names none.
std::string chosen(const std::vector<std::string>& tail) {
  const CommandLine line = read_command_line(command(tail));
  if (!line.refusal.empty()) return "refused " + line.refusal.front();
  switch (line.options.format) {
    case OutputFormat::kDir:
      return "dir";
    case OutputFormat::kJsonl:
      return "jsonl";
    case OutputFormat::kCsv:
      return "csv";
  }
  return "?";
}

TEST(ReadCommandLine, FormatNamedAnywhereAfterTheFileNames) {
  constexpr std::string_view kUse = "': use --format=dir, --format=jsonl or --format=csv";
  const auto unknown = [&](std::string_view value) {
    return "refused unknown output format '" + std::string(value) + std::string(kUse);
  };
  EXPECT_EQ(chosen({}), "dir");
  EXPECT_EQ(chosen({"--format=jsonl"}), "jsonl");
  EXPECT_EQ(chosen({"-p", "--format=csv", "-3"}), "csv");
  EXPECT_EQ(chosen({"--format=dir"}), "dir");
  EXPECT_EQ(chosen({"--FORMAT=Csv"}), "csv");
  EXPECT_EQ(chosen({"--format=csv", "--format=jsonl"}), "jsonl");
  EXPECT_EQ(chosen({"--format=xml"}), unknown("xml"));
  EXPECT_EQ(chosen({"--format="}), unknown(""));
  EXPECT_EQ(chosen({"--format"}), unknown(""));
  EXPECT_EQ(chosen({"--format=json"}), unknown("json"));
  EXPECT_EQ(chosen({"--format=csv", "--format=XML"}), unknown("XML"));
  EXPECT_EQ(chosen({"--format=XML", "--format=csv"}), unknown("XML"));
  // Not a format argument at all: left to the other arguments' rules.
  EXPECT_EQ(chosen({"--formats=csv"}), "dir");
  EXPECT_EQ(chosen({"-format=csv"}), "dir");
  // The two file names are names, whatever they look like.
  const CommandLine names = read_command_line({"vork", "--format=xml", "out", "--format=csv"});
  EXPECT_EQ(names.input, "--format=xml");
  EXPECT_EQ(names.options.format, OutputFormat::kCsv);
  EXPECT_TRUE(names.refusal.empty());
}

TEST(ReadCommandLine, LayoutNamedLikeTheFormat) {
  const auto layout = [](const std::vector<std::string>& tail) {
    const CommandLine line = read_command_line(command(tail));
    if (!line.refusal.empty()) return "refused " + line.refusal.front();
    return std::string(line.layout == LayoutChoice::kAuto ? "auto" : "pcboard");
  };
  EXPECT_EQ(layout({}), "auto");
  EXPECT_EQ(layout({"--layout=PCBOARD"}), "pcboard");
  EXPECT_EQ(layout({"--layout=pcboard", "--layout=auto"}), "auto");
  EXPECT_EQ(layout({"--layout=dir"}), "refused unknown layout 'dir': use --layout=auto or --layout=pcboard");
  EXPECT_EQ(layout({"--layout"}), "refused unknown layout '': use --layout=auto or --layout=pcboard");
  EXPECT_EQ(layout({"--layouts=auto"}), "auto");
  EXPECT_EQ(read_command_line({"vork", "in", "--layout=dir"}).refusal.front(),
            "the second argument must be the output file; write ./--layout=dir for a file named --layout=dir");
}

/// The STRIPDIZ file name and the ratio that `tail` gives.
std::string list_and_ratio(const std::vector<std::string>& tail) {
  const CommandLine line = read_command_line(command(tail));
  return line.list.value_or("none") + " " + std::to_string(line.options.ratio);
}

TEST(ReadCommandLine, AFormatOrLayoutIsNeverTheListNorTheRatio) {
  EXPECT_EQ(list_and_ratio({"-3", "--format=csv"}), "none 3");
  EXPECT_EQ(list_and_ratio({"-p", "--format=jsonl"}), "none -1");
  EXPECT_EQ(list_and_ratio({"-3", "list.txt", "--format=jsonl"}), "list.txt 3");
  EXPECT_EQ(list_and_ratio({"--format=jsonl", "-3", "list.txt"}), "list.txt 3");
  EXPECT_EQ(list_and_ratio({"-p", "-3", "--format=csv", "list.txt"}), "list.txt 3");
  EXPECT_EQ(list_and_ratio({"-3", "--FORMAT=csv"}), "none 3");
  EXPECT_EQ(list_and_ratio({"-3", "--layout=auto"}), "none 3");
  EXPECT_EQ(list_and_ratio({"-3", "list.txt", "--layout=pcboard", "--format=csv"}), "list.txt 3");
  // --no-report is set aside as well: last, it leaves the list the last argument;
  // before a lone ratio, it makes no fourth argument of it.
  EXPECT_EQ(list_and_ratio({"-5", "list.txt", "--no-report"}), "list.txt 5");
  EXPECT_EQ(list_and_ratio({"--no-report", "-5"}), "none 5");
}

TEST(ReadCommandLine, HintsAndWarningsInArgumentOrder) {
  const CommandLine spaced = read_command_line(command({"--format", "jsonl", "--LAYOUT=", "auto", "--layout", "-q"}));
  EXPECT_EQ(spaced.refusal,
            (std::vector<std::string>{"unknown output format '': use --format=dir, --format=jsonl or --format=csv",
                                      "write --format=jsonl", "write --layout=auto"}));
  const CommandLine first = read_command_line({"vork", "-p", "-c", "in"});
  EXPECT_EQ(first.refusal,
            (std::vector<std::string>{"the second argument must be the output file; write ./-c for a file named -c",
                                      "the listing and the output file come first: vork IN OUT [switches] [list]"}));
  EXPECT_EQ(first.order_hint, first.refusal.back());
  EXPECT_EQ(read_command_line(command({})).order_hint, std::nullopt);
  const CommandLine strays = read_command_line(command({"-x", "-pa", "list.txt", "a5.lst", "--no-report", "-q"}));
  EXPECT_EQ(strays.warnings, (std::vector<std::string>{
                                 "ignoring '-x': no such switch",
                                 "only -p of '-pa' is read: write each switch on its own, as -p -a",
                                 "ignoring 'list.txt': a STRIPDIZ file must be the last argument",
                                 "'a5.lst' is read as the ratio 5, not as a STRIPDIZ file",
                             }));
  EXPECT_TRUE(strays.no_report);
  // Set aside, a format leaves three arguments: the third is no list.
  EXPECT_EQ(read_command_line(command({"--format=csv", "list.txt"})).warnings,
            std::vector<std::string>{
                "ignoring 'list.txt': a STRIPDIZ file is taken only as the last of four or more arguments"});
}

}  // namespace
}  // namespace vork
