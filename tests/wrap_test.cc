// Smart word wrap (-w) on the real binary: the texts of an entry joined and
// re-flowed, colour codes kept but not counted, the memory aborts.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// The 33 columns an entry line written by entry() keeps when its text is re-flowed.
std::string prefix(const std::string& name) { return entry(name, "100", "") + "  "; }

/// An entry line of size 100 for `name`.
std::string line(const std::string& name, const std::string& text) { return entry(name, "100", text) + "\r\n"; }

/// A continuation line with its line end.
std::string more(const std::string& text) { return continuation(text) + "\r\n"; }

/// A line break of the re-flowed text.
const std::string kBreak = "\r\n" + std::string(31, ' ') + "| ";

/// The output of vork -w with `switches` over `input`; its status in `status`.
std::string wrap_run(const std::string& input, const std::vector<std::string>& switches, int& status) {
  ScratchDir dir;
  write_file(dir.path("in.lst"), input);
  // -w last: a ratio switch in last place would name a STRIPDIZ file.
  std::vector<std::string> args = {dir.path("in.lst"), dir.path("out.lst")};
  args.insert(args.end(), switches.begin(), switches.end());
  args.emplace_back("-w");
  status = run_vork(args).status;
  return read_file(dir.path("out.lst"));
}

TEST(WordWrap, JoinsAndReflowsTheTextsOfAnEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    std::string input;
    std::string expected;
  };
  const std::string coloured = "@X0Faaaaaaaaaa |0Fbbbbbbbbbb @0F@cccccccccc \x1b[1;31mdddddddddd e";
  const Case cases[] = {
      {"three lines joined, the dropped ones add nothing",
       {"-0"},
       "Header\r\n" + line("A.ZIP", "The quick brown fox") + more("=====") + more("jumps over the lazy dog and") +
           more("   ") + more("keeps running far away") + line("B.ZIP", "Next"),
       "Header\r\n" + prefix("A.ZIP") + "The quick brown fox jumps over the lazy dog" + kBreak +
           "and keeps running far away\r\n" + prefix("B.ZIP") + "Next\r\n"},
      {"an entry without surviving text",
       {"-0"},
       line("A.ZIP", "=====") + more("-----") + line("B.ZIP", "Text"),
       prefix("A.ZIP") + "No description used.\r\n" + prefix("B.ZIP") + "Text\r\n"},
      {"the last entry's text written at the end of the input",
       {},
       line("A.ZIP", "First") + line("B.ZIP", "Last one") + more("of all"),
       prefix("A.ZIP") + "First\r\n" + prefix("B.ZIP") + "Last one of all\r\n"},
      {"the last entry without text ends with its prefix",
       {"-0"},
       line("A.ZIP", "First") + line("B.ZIP", "=====") + more("*****"),
       prefix("A.ZIP") + "First\r\n" + prefix("B.ZIP")},
      {"colour codes kept and not counted",
       {},
       line("A.ZIP", coloured) + more("f"),
       prefix("A.ZIP") + coloured + kBreak + "f\r\n"},
      {"with -p the PCBoard codes go, the others stay and take no room",
       {"-p"},
       line("A.ZIP", "@X0Faaaaaaaaaa @X1Fbbbbbbbbbb |0Fcccccccccc") + more("@X0Fdddddddddd e f"),
       prefix("A.ZIP") + "aaaaaaaaaa bbbbbbbbbb |0Fcccccccccc dddddddddd e" + kBreak + "f\r\n"},
      {"lines before the first entry, and headings, copied as they stand",
       {},
       "Header\r\n" + std::string(25, ' ') + "-" + std::string(10, ' ') + "Before any entry  \r\n" +
           more("and more before") + line("A.ZIP", "Text") + "Area title\r\n" + more("under the title") +
           line("B.ZIP", "More") + more("text"),
       "Header\r\n" + std::string(25, ' ') + "-" + std::string(10, ' ') + "Before any entry  \r\n" +
           more("and more before") + prefix("A.ZIP") + "Text\r\n" + "Area title\r\n" + more("under the title") +
           prefix("B.ZIP") + "More text\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    EXPECT_EQ(wrap_run(c.input, c.switches, status), c.expected);
    EXPECT_EQ(status, kExitOk);
  }
}

TEST(WordWrap, AVeryLongTextIsWrittenWhole) {
  // 900 lines of one entry, over 20,000 characters: nothing is cut, and every
  // line is filled as far as its next word allows.
  std::string input = line("A.ZIP", "Start");
  std::string words = "Start";
  for (int i = 0; i < 900; ++i) {
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) about
    // "literal" + std::string temporaries.
    std::string text = "w";
    text += std::to_string(i);
    text += " x";
    text += std::to_string(i * 7);
    text += " yy";
    text += std::to_string(i % 13);
    text += " zzzzz";
    text += std::to_string(i);
    input += more(text);
    words += " " + text;
  }
  input += line("B.ZIP", "End");
  ASSERT_GT(words.size(), 20000u);
  int status = -1;
  std::string output = wrap_run(input, {}, status);
  ASSERT_EQ(status, kExitOk);

  const std::string tail = "\r\n" + prefix("B.ZIP") + "End\r\n";
  ASSERT_EQ(output.rfind(prefix("A.ZIP"), 0), 0u);
  ASSERT_GE(output.size(), tail.size());
  ASSERT_EQ(output.substr(output.size() - tail.size()), tail);
  std::string body = output.substr(33, output.size() - 33 - tail.size());
  std::vector<std::string> lines;
  for (std::size_t at = 0;;) {
    std::size_t next = body.find(kBreak, at);
    lines.push_back(body.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + kBreak.size();
  }
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 45u) << lines[i];
    if (i + 1 < lines.size()) {
      std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
      EXPECT_GT(lines[i].size() + 1 + next_word.size(), 45u) << "room left on: " << lines[i];
    }
    joined += (i == 0 ? "" : " ") + lines[i];
  }
  EXPECT_EQ(joined, words);
}

TEST(WordWrap, MemoryFailuresAbortAndDeleteTheOutput) {
  struct Case {
    std::string seam;
    int status;
  };
  for (const Case& c : {Case{fail_telling_text(), kExitPassMemory}, Case{fail_telling_text(2), kExitWrapCopyMemory}}) {
    SCOPED_TRACE(c.seam);
    ScratchDir dir;
    write_file(dir.path("in.lst"),
               "Header\r\n" + line("A.ZIP", "Some text") + line("B.ZIP", telling_text()) + line("C.ZIP", "More"));
    RunResult r = run_vork_seam({c.seam}, {dir.path("in.lst"), dir.path("out.lst"), "-w"});
    EXPECT_EQ(r.status, c.status);
    const std::string tail =
        "                              Status: "
        "\n\nNot enough memory to allocate buffer.  Aborting!  (partial output file deleted)\n";
    ASSERT_GE(r.output.size(), tail.size());
    EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail) << r.output;
    EXPECT_FALSE(file_exists(dir.path("out.lst")));
  }
}

}  // namespace
}  // namespace vork::test
