// The records a run writes with --format=jsonl and --format=csv, held against
// the listing the same run writes with --format=dir by parsers not written
// here: Python's json and csv modules (tests/records_check.py) and SQLite's
// CSV import. Over the real listings of tests/data/real/ and a generated
// listing with every kind of line.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"

namespace vork::test {
namespace {

/// The path of a file of the source tree.
std::string source_path(const std::string& relative) { return std::string(VORK_SOURCE_DIR) + "/" + relative; }

/// The first executable `name` on PATH, or empty when there is none.
std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

/// A listing with every kind of line: header lines with quotes, commas,
/// backslashes, tabs, escapes and code page 437 art; a first body line
/// that starts with a blank; entries whose text needs escaping in JSON or
/// quoting in CSV (control bytes, NUL, a lone CR, high bytes); nuked
/// entries; sizes 0 and 00; dates with blanks and dates that are no day;
/// entries without text; short entry lines; an empty line, a ruler, a
/// title and a line of blanks; a first word too wide for a wrapped line;
/// the placeholder's own words as text; a line longer than the reader hands
/// out whole; LF line ends; a last entry without text or line end.
std::string every_kind_of_line() {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  return "\x1b[1;36m\xc9\xcd\xcd\xbb  \"Files\", of the week\r\n"
         "Name  Size  Date\n"
         "back\\slash\ttab\r\n" +
         std::string(25, ' ') + "-  a first line that starts with a blank\r\n" +
         entry("PLAIN.ZIP", "1234", "A plain description") + "\r\n" + continuation("with a second line") + "\r\n" +
         continuation("") + "\r\n" + entry("QUOTE.ZIP", "77", "say \"hi\", then \\ and \t tab") + "\r\n" +
         entry("HIGH.ZIP", "5", "M\x81ller \xE1 \xb0\xb1\xb2 \xff end") + "\r\n" +
         entry("CTRL.ZIP", "5", std::string("esc \x1b[1;31mred\x1b[0m del \x7f nul \0 cr \r end", 39)) + "\r\n" +
         entry("NUKED.ZIP", "NUKED", "gone with -n") + "\r\n" + continuation("also gone") + "\r\n" +
         entry("ZERO.ZIP", "0", "zero bytes") + "\r\n" + entry("ZEROS.ZIP", "00", "two zeros") + "\r\n" +
         entry("BLANKS.ZIP", "10", "a blank in the month", " 5-10-85") + "\r\n" +
         entry("BADDATE.ZIP", "10", "no such day", "02-30-95") + "\r\n" + entry("NODESC.ZIP", "10", "") + "\r\n" +
         "SHORT.ZIP\r\n" + continuation("text after a short entry line") + "\r\n" + "SHORTLF.ZIP\n" + "\r\n" +
         std::string(60, '-') + "\r\n" + "Games and Fun\r\n" + std::string(11, ' ') + "\r\n" +
         entry("WIDE.ZIP", "99", std::string(50, 'w') + " " + words) + "\r\n" + continuation(words) + "\r\n" +
         entry("LITERAL.ZIP", "1", "No description used.") + "\r\n" + continuation(std::string(70000, 'x') + " long") +
         "\r\n" + entry("LF.ZIP", "3", "line feeds only") + "\n" + continuation("here too") + "\n" +
         entry("LAST.ZIP", "1", "") + "  ";
}

/// The listings the tests run over: the real ones, then the generated one,
/// written into `scratch`.
std::vector<std::string> listings(const ScratchDir& scratch) {
  std::vector<std::string> paths;
  for (const char* name :
       {"access.lst", "allfile1.txt", "filelist.txt", "fuzzylogic.txt", "pcb145.dir", "snakepit.dld", "southexp.lst",
        "stbfiles.bbs", "cybahq.lst", "170-609.asc", "tdrfiles.txt", "sol_text.lst", "superhacker.files.bbs"}) {
    paths.push_back(source_path(std::string("tests/data/real/") + name));
  }
  write_file(scratch.path("every_kind.lst"), every_kind_of_line());
  paths.push_back(scratch.path("every_kind.lst"));
  // Names and sizes with no date: sizes as numbers, as written and missing.
  write_file(scratch.path("names_and_sizes.lst"),
             "2110KY.TXT      7592  ESC & CTRL sequences   (12-05-90)\r\nGONE.ZIP              Offline\r\n"
             "ANSI.ZIP      12,345  ANSI art\r\n" +
                 std::string(22, ' ') +
                 "more art\r\nK.ZIP             12K  in K\r\n"
                 "ZERO.ZIP           0  An empty file\r\nArea 2: Games\r\nBIGFILE.ARC  1234567  Big one\r\n");
  paths.push_back(scratch.path("names_and_sizes.lst"));
  return paths;
}

/// The number that follows `label` in a run's report, or -1.
long long reported(const std::string& console, const std::string& label) {
  const std::size_t at = console.find(label);
  if (at == std::string::npos) return -1;
  return std::atoll(console.c_str() + at + label.size());
}

/// The report without what differs between formats: the output's name, the
/// elapsed time and the output's size.
std::string report_of_the_listing(const std::string& console) {
  return console_without(console, {"Output File", "That took"}, "New Filesize");
}

/// Runs vork over `input` with `switches` into `out` in `format`; expects a
/// complete run whose report gives the size of what it wrote.
RunResult run_format(const std::string& input, const std::string& out, const std::vector<std::string>& switches,
                     const std::string& format) {
  std::vector<std::string> args = {input, out};
  args.insert(args.end(), switches.begin(), switches.end());
  args.push_back("--format=" + format);
  RunResult run = run_vork(args);
  EXPECT_EQ(run.status, kExitOk) << format << "\n" << run.output;
  struct stat st;
  EXPECT_EQ(::stat(out.c_str(), &st), 0) << out;
  EXPECT_EQ(reported(run.output, "New Filesize  : "), static_cast<long long>(st.st_size)) << format;
  return run;
}

/// The columns a run read its listing in, as records_check.py takes them:
/// those it says it learned, else the PCBoard ones.
std::string columns_of(const RunResult& run) {
  constexpr std::string_view kLearned = "vork: layout learned: ";
  const std::size_t at = run.errors.find(kLearned);
  if (at == std::string::npos) return "MM-DD-YY,24,21,34,bar";
  const std::string line = run.errors.substr(at + kLearned.size(), run.errors.find('\n', at) - at - kLearned.size());
  const bool bar = line.find("continuation bar") != std::string::npos;
  constexpr std::string_view kNames = "file names, no dates, ";
  if (line.starts_with(kNames)) {
    unsigned size = 0, text = 0;
    const char* rest = line.c_str() + kNames.size();
    if (std::sscanf(rest, "sizes ending in column %u, text from column %u", &size, &text) != 2) {
      EXPECT_EQ(std::sscanf(rest, "text from column %u", &text), 1) << line;
    }
    return "names,0," + std::to_string(size) + "," + std::to_string(text) + (bar ? ",bar" : ",nobar");
  }
  const std::size_t shape_end = line.find(" dates in columns ");
  unsigned date = 0, last = 0, size = 0, text = 0;
  EXPECT_EQ(
      std::sscanf(line.c_str() + shape_end, " dates in columns %u-%u, sizes ending in column %u, text from column %u",
                  &date, &last, &size, &text),
      4)
      << line;
  return line.substr(0, shape_end) + "," + std::to_string(date) + "," + std::to_string(size) + "," +
         std::to_string(text) + (bar ? ",bar" : ",nobar");
}

TEST(Records, EveryRecordParsesAndHoldsWhatTheListingWrites) {
  const std::string python = find_program("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  ScratchDir scratch;
  write_file(scratch.path("stop.txt"), "second line\r\nzero\r\n");
  const std::vector<std::vector<std::string>> switch_sets = {
      {},
      {"-p", "-c", "-i", "-a", "-s", "-g", "-n", "-z"},
      {"-w", "-n", "-a"},
      {"-n", "-3", scratch.path("stop.txt")},
  };
  // Every run's three files stay for one check of them all, which prints a
  // line for each run: its number of entries, or what is wrong.
  std::vector<std::string> triples = {source_path("tests/records_check.py")};
  std::string expected;
  int run = 0;
  for (const std::string& input : listings(scratch)) {
    for (const auto& switches : switch_sets) {
      std::string label = std::filesystem::path(input).filename().string();
      for (const std::string& s : switches) label.append(" ").append(std::filesystem::path(s).filename().string());
      SCOPED_TRACE(label);
      // Names are built by appending: g++ 12 at -O3 falsely flags
      // "literal" + temporary with -Wrestrict.
      const std::string base = scratch.path(std::string("run").append(std::to_string(++run)));
      const RunResult listing = run_format(input, base + ".lst", switches, "dir");
      const RunResult jsonl = run_format(input, base + ".jsonl", switches, "jsonl");
      const RunResult csv = run_format(input, base + ".csv", switches, "csv");
      // The files kept and the lines counted are the listing's whatever the format.
      EXPECT_EQ(report_of_the_listing(jsonl.output), report_of_the_listing(listing.output));
      EXPECT_EQ(report_of_the_listing(csv.output), report_of_the_listing(listing.output));
      triples.insert(triples.end(), {base + ".lst", base + ".jsonl", base + ".csv", columns_of(listing)});
      expected += std::to_string(reported(listing.output, "Total # of Files: ")) + " entries\n";
    }
  }
  const RunResult check = run_program(python, triples);
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.output, expected);
}

TEST(Records, SqliteImportsOneRowPerEntry) {
  const std::string sqlite = find_program("sqlite3");
  if (sqlite.empty()) GTEST_SKIP() << "sqlite3 is not installed";
  ScratchDir scratch;
  for (const std::string& input : listings(scratch)) {
    SCOPED_TRACE(input);
    const RunResult csv = run_format(input, scratch.path("files.csv"), {}, "csv");
    ::unlink(scratch.path("files.db").c_str());
    const RunResult count = run_program(
        sqlite, {"files.db", ".import --csv files.csv files", "SELECT count(*), count(DISTINCT rowid) FROM files"},
        scratch.dir());
    EXPECT_EQ(count.status, 0) << count.output;
    const std::string kept = std::to_string(reported(csv.output, "Total # of Files: "));
    EXPECT_EQ(count.output, kept + "|" + kept + "\n");
  }
}

TEST(Records, AnUnknownFormatStopsBeforeAnyFileIsTouched) {
  ScratchDir scratch;
  write_file(scratch.path("in.lst"), entry("A.ZIP", "1", "text") + "\r\n");
  for (const char* format : {"--format=xml", "--format", "--format=JSON"}) {
    SCOPED_TRACE(format);
    // Standard error alone into the pipe.
    const RunResult run = run_program("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1 >/dev/null", VORK_BINARY,
                                                  scratch.path("in.lst"), scratch.path("out.lst"), "-p", format});
    EXPECT_EQ(run.status, kExitUsage);
    const std::string value = std::string(format).size() > 9 ? std::string(format).substr(9) : "";
    EXPECT_EQ(run.output,
              "vork: unknown output format '" + value + "': use --format=dir, --format=jsonl or --format=csv\n");
    EXPECT_FALSE(file_exists(scratch.path("out.lst")));
  }
  // Nothing at all on standard output.
  const RunResult quiet = run_vork({scratch.path("in.lst"), scratch.path("out.lst"), "--format=xml"});
  EXPECT_EQ(quiet.status, kExitUsage);
  EXPECT_EQ(quiet.output, "");
}

}  // namespace
}  // namespace vork::test
