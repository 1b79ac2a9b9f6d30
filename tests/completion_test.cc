// The bash completion script against the program's own switch and format
// tables: it offers every letter switch and format, and stops offering a
// switch once it is given.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/switches.h"
#include "output/output_formats.h"

namespace vork::test {
namespace {

const std::string kScript = std::string(VORK_SOURCE_DIR) + "/contrib/bash-completion/vork";

/// What the completion offers for the command line `words`, completing its
/// last word: bash sources the script and runs its function.
std::set<std::string> offered(const std::vector<std::string>& words) {
  std::string command = "bash -c 'source \"$1\"; COMP_WORDS=(";
  for (const std::string& w : words) command += " " + w;
  command += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
             "; _vork; printf \"%s\\n\" \"${COMPREPLY[@]}\"' sh '" + kScript + "'";
  std::set<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      if (!line.empty()) lines.insert(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return lines;
}

/// Everything offered after the two names when nothing is given yet.
std::set<std::string> everything() {
  std::set<std::string> all = {"--layout=auto", "--layout=pcboard", "--no-report"};
  for (const OutputFormatEntry& f : kOutputFormats) all.insert("--format=" + std::string(f.name));
  for (const Switch& s : kSwitches) all.insert(std::string("-") + s.letter);
  for (char digit = '0'; digit <= '9'; ++digit) all.insert(std::string("-") + digit);
  return all;
}

TEST(BashCompletion, OffersTheSwitchesOfTheTable) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "-"}), everything());
  // A switch given, in upper case or at length, is not offered again.
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.letter);
    std::set<std::string> rest = everything();
    rest.erase(std::string("-") + s.letter);
    const std::string upper(1, static_cast<char>(std::toupper(s.letter)));
    EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "-" + upper, "-"}), rest);
    EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "-" + upper + "long", "-"}), rest);
  }
  // The layout, given once, is not offered again; its values are.
  std::set<std::string> no_layout = everything();
  no_layout.erase("--layout=auto");
  no_layout.erase("--layout=pcboard");
  EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "--LAYOUT=pcboard", "-"}), no_layout);
  EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "--layout", "=", ""}), (std::set<std::string>{"auto", "pcboard"}));
}

TEST(BashCompletion, OffersEachLongOptionOnceAndTheirValues) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  EXPECT_EQ(offered({"vork", "--"}), (std::set<std::string>{"--help", "--version"}));
  EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "--format=csv", "--no-report", "--"}),
            (std::set<std::string>{"--help", "--version", "--layout=auto", "--layout=pcboard"}));
  // bash splits "--layout=" at the "=".
  EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "--layout", "="}), (std::set<std::string>{"auto", "pcboard"}));
  EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "--format", "=", "j"}), (std::set<std::string>{"jsonl"}));
  std::set<std::string> formats;
  for (const OutputFormatEntry& f : kOutputFormats) formats.insert(std::string(f.name));
  EXPECT_EQ(offered({"vork", "in.lst", "out.lst", "--format", "=", ""}), formats);
}

}  // namespace
}  // namespace vork::test
