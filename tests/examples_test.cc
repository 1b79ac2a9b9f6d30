// The README's examples, run through the real binary: every command it shows
// must give the output committed beside the sample, byte for byte, and every
// before/after line it shows for a switch must be what the switch really does.
// When a change of the program changes an example, this test fails until the
// README and the committed files are brought up to date with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// The path of a file of the source tree.
std::string source_path(const std::string& relative) { return std::string(VORK_SOURCE_DIR) + "/" + relative; }

/// The README as committed.
std::string readme() { return read_file(source_path("README.md")); }

/// A scratch folder holding a copy of examples/sample.lst and
/// examples/stripdiz.txt, laid out as in the source tree, so that the README's
/// commands run there exactly as typed.
class ExampleTree {
 public:
  ExampleTree() {
    std::filesystem::create_directory(scratch_.path("examples"));
    for (const char* name : {"examples/sample.lst", "examples/stripdiz.txt"}) {
      write_file(scratch_.path(name), read_file(source_path(name)));
    }
  }
  /// The folder the commands run in.
  const std::string& dir() const { return scratch_.dir(); }
  /// A file of the folder.
  std::string path(const std::string& name) const { return scratch_.path(name); }

 private:
  ScratchDir scratch_;
};

/// The command line the README shows for `args`.
std::string shown_command(const std::vector<std::string>& args) {
  std::string line = "build/vork";
  for (const std::string& a : args) line += " " + a;
  return line;
}

/// One README example: the arguments and the committed file its output must equal.
struct CommittedExample {
  std::vector<std::string> args;  ///< as in the README, after build/vork
  std::string written;            ///< the output file the command names
  std::string committed;          ///< the file in examples/ it must equal
};

TEST(ReadmeExamples, EachCommandGivesTheCommittedOutput) {
  const std::vector<CommittedExample> examples = {
      {{"examples/sample.lst", "sample.out", "-p", "-c", "-i", "-a", "-s", "-n", "-z", "-3", "examples/stripdiz.txt"},
       "sample.out",
       "examples/sample.diz.lst"},
      {{"examples/sample.lst", "sample.clean.lst", "-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z"},
       "sample.clean.lst",
       "examples/sample.clean.lst"},
      {{"examples/sample.lst", "sample.wrap.lst", "-p", "-c", "-i", "-a", "-s", "-n", "-z", "-w", "-3",
        "examples/stripdiz.txt"},
       "sample.wrap.lst",
       "examples/sample.wrap.lst"},
      {{"examples/sample.lst", "sample.jsonl", "--format=jsonl", "-p", "-c", "-i", "-a", "-s", "-n", "-z", "-3",
        "examples/stripdiz.txt"},
       "sample.jsonl",
       "examples/sample.jsonl"},
      {{"examples/sample.lst", "sample.csv", "--format=csv", "-p", "-c", "-i", "-a", "-s", "-n", "-z", "-3",
        "examples/stripdiz.txt"},
       "sample.csv",
       "examples/sample.csv"},
  };
  const std::string guide = readme();
  for (const CommittedExample& ex : examples) {
    SCOPED_TRACE(shown_command(ex.args));
    EXPECT_NE(guide.find(shown_command(ex.args)), std::string::npos) << "the README no longer shows this command";
    ExampleTree tree;
    RunResult run = run_vork(ex.args, tree.dir());
    EXPECT_EQ(run.status, kExitOk) << run.output;
    const std::string expected = read_file(source_path(ex.committed));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read_file(tree.path(ex.written)), expected);
  }
}

/// `console` with the number of seconds of the elapsed-time line made "(N)",
/// the one part of the report that depends on the machine.
std::string without_seconds(const std::string& console) {
  std::string text = console;
  const std::string lead = "about (";
  const std::string tail = ") seconds";
  for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
    const std::size_t digits = at + lead.size();
    const std::size_t end = text.find(tail, digits);
    if (end == std::string::npos || end == digits) continue;
    if (text.find_first_not_of("0123456789", digits) != end) continue;
    text.replace(digits, end - digits, "N");
  }
  return text;
}

TEST(ReadmeExamples, MainJobConsoleIsTheCommittedOne) {
  // The committed console is the one of a UTF-8 terminal locale, where the
  // STRIPDIZ display's code page 437 glyphs come out as UTF-8.
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ExampleTree tree;
  RunResult run = run_vork(
      {"examples/sample.lst", "sample.out", "-p", "-c", "-i", "-a", "-s", "-n", "-z", "-3", "examples/stripdiz.txt"},
      tree.dir());
  ::unsetenv("LC_ALL");
  EXPECT_EQ(run.status, kExitOk);
  const std::string committed = read_file(source_path("examples/sample.console.txt"));
  ASSERT_FALSE(committed.empty());
  EXPECT_EQ(without_seconds(run.output), without_seconds(committed));
  // The README quotes the statistics block of this run.
  EXPECT_NE(readme().find("Total # of Files: 11"), std::string::npos);
}

/// The README's spelling of bytes that cannot be shown: ␛ for the escape byte,
/// and the code page 437 box, shade and letter glyphs and its no-break space
/// as the characters themselves.
std::string from_readme_notation(std::string_view shown) {
  struct Glyph {
    std::string_view utf8;
    char byte;
  };
  static constexpr Glyph kGlyphs[] = {
      {"␛", '\x1b'}, {"░", '\xb0'}, {"▒", '\xb1'}, {"▓", '\xb2'}, {"█", '\xdb'},
      {"╔", '\xc9'}, {"═", '\xcd'}, {"╗", '\xbb'}, {"║", '\xba'}, {"╚", '\xc8'},
      {"╝", '\xbc'}, {"ß", '\xe1'}, {"ä", '\x84'}, {"ü", '\x81'}, {"\u00a0", '\xff'},
  };
  std::string bytes;
  std::size_t i = 0;
  while (i < shown.size()) {
    bool matched = false;
    for (const Glyph& g : kGlyphs) {
      if (shown.substr(i, g.utf8.size()) == g.utf8) {
        bytes += g.byte;
        i += g.utf8.size();
        matched = true;
        break;
      }
    }
    if (!matched) bytes += shown[i++];
  }
  return bytes;
}

/// One before/after line of the README's list of switches.
struct SwitchExample {
  std::vector<std::string> switches;  ///< what follows "in.lst out.lst"
  std::string stripdiz;               ///< the STRIPDIZ file's content, or none
  std::string before;                 ///< a description line, README notation
  std::string after;                  ///< what the run writes for it; empty: dropped
};

/// The output of a run with `switches` over a listing whose one entry carries
/// `description` on its first continuation line.
std::string run_one_description(const SwitchExample& ex) {
  ScratchDir scratch;
  const std::string head = entry("GAME.ZIP", "1234", "Space game") + "\r\n";
  write_file(scratch.path("in.lst"), head + continuation(from_readme_notation(ex.before)) + "\r\n");
  std::vector<std::string> args = {"in.lst", "out.lst"};
  args.insert(args.end(), ex.switches.begin(), ex.switches.end());
  if (!ex.stripdiz.empty()) {
    write_file(scratch.path("list.txt"), ex.stripdiz);
    args.emplace_back("list.txt");
  }
  RunResult run = run_vork(args, scratch.dir());
  EXPECT_EQ(run.status, kExitOk) << run.output;
  std::string out = read_file(scratch.path("out.lst"));
  EXPECT_EQ(out.substr(0, head.size()), head);
  return out.substr(std::min(head.size(), out.size()));
}

TEST(ReadmeExamples, EachSwitchDoesWhatItsExampleShows) {
  const std::string list = "courtesy of\r\n   call the rusty nail\r\n\r\ndemo \r\n";
  const std::vector<SwitchExample> examples = {
      {{"-p"}, "", "@X0EPKZIP v2.04g@X07 - the @X0Fstandard@X07 archiver", "PKZIP v2.04g - the standard archiver"},
      {{"-c"}, "", "@0E@Tetris 3D@07@ -- falling blocks", "Tetris 3D -- falling blocks"},
      {{"-i"}, "", "|0ESpace Quest |0Ffan remake|07, 256 colours", "Space Quest fan remake, 256 colours"},
      {{"-a"}, "", "␛[1;31mDOOM ␛[1;33mv1.9␛[0m shareware", "DOOM v1.9 shareware"},
      {{"-a"}, "", "␛[?7lGreat game for kids", "Great game for kids"},
      {{"-s"}, "", "║       Sokoban Deluxe 2.1       ║", "Sokoban Deluxe 2.1"},
      {{"-s"}, "", "╔════════════════════════╗", ""},
      {{"-s"}, "", "║  Straßen-Rätsel für Müller  ║", "Strassen-Ratsel fur Muller"},
      {{"-s"},
       "",
       "If\u00a0you\u00a0are\u00a0an\u00a0ICE\u00a0user,\u00a0you\u00a0will\u00a0love\u00a0this",
       "If you are an ICE user, you will love this"},
      {{"-g"}, "", "-=*=- GALAXIAN -=*=-   Arcade classic!!!!!", "GALAXIAN   Arcade classic!"},
      {{"-g"}, "", "***NEW*** Sound Blaster!!", "*NEW*  Sound Blaster!"},
      // A single mark between blanks is graphics too.
      {{"-g"}, "", "PKZIP v2.04g - the standard archiver", "PKZIP v2.04g  the standard archiver"},
      {{"-g"}, "", "Back & forth, 2 players", "Back  forth, 2 players"},
      {{"-z"}, "", "Uploaded by: Dave Hacker", ""},
      {{"-z"}, "", "Compression Ratio: 61%", ""},
      {{}, "", "~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~"},
      {{"-0"}, "", "~~~~~~~~~~~~~~~~~~~~", ""},
      {{"-0"}, "", "=*=*=*=*= v1.0 =*=*=*=*=", "=*=*=*=*= v1.0 =*=*=*=*="},
      {{"-3"}, "", "=*=*=*=*= v1.0 =*=*=*=*=", ""},
      {{"-3"}, "", "Fast action.......great sound!!!", "Fast action.......great sound!!!"},
      {{"-3"}, list, "Courtesy of The Rusty Nail BBS", ""},
      {{"-3"}, list, "CALL THE RUSTY NAIL BBS: 555 0199", ""},
      {{"-3"}, list, "Free demo version, one table only", ""},
      {{"-3"}, list, "Demolition Derby 3D", "Demolition Derby 3D"},
      {{"-3"}, list, "Playable demo", "Playable demo"},
      {{"-u", "-3"}, list, "Courtesy of The Rusty Nail BBS", "Courtesy of The Rusty Nail BBS"},
      {{"-u", "-3"}, list, "a map courtesy of the author", ""},
  };
  const std::string guide = readme();
  for (const SwitchExample& ex : examples) {
    std::string label;
    for (const std::string& s : ex.switches) label += s + " ";
    SCOPED_TRACE(label + ex.before);
    EXPECT_NE(guide.find(ex.before), std::string::npos) << "the README no longer shows this line";
    if (!ex.after.empty()) {
      EXPECT_NE(guide.find(ex.after), std::string::npos);
    }
    const std::string expected = ex.after.empty() ? "" : continuation(ex.after) + "\r\n";
    EXPECT_EQ(run_one_description(ex), expected);
  }
}

}  // namespace
}  // namespace vork::test
