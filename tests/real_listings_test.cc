// Real BBS listings (tests/data/real) through the real binary: whatever the
// layout of a listing, cleaning it without switches, or with the colour-code
// switches only, loses no word, doubles none and adds none. The only bytes
// allowed to come and go are the continuation bar and the placeholder of an
// entry that has no description.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "binary_test_support.h"
#include "testing/reference_filters.h"

namespace vork::test {
namespace {

/// The switches of one run, and whether they strip all four colour-code families.
struct Switches {
  std::vector<std::string> args;
  bool colours;
};

/// `line` as the word count sees it. With `colours` its colour codes are
/// removed, as the switches remove them from descriptions: on both sides, so
/// that codes a run keeps in a header or heading line count the same in the
/// input and the output. The continuation bar, a bar that is the first byte
/// other than a blank of a line that begins with a blank, counts as a blank
/// unless it opens a PIPE code: the cleaned listing writes one before every
/// continuation text in a listing with bars, and the bar of the input's
/// continuation lines is not text, wherever it stands.
std::string as_counted(std::string_view line, bool colours) {
  std::string text(line);
  const auto code = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (const std::size_t bar = text.find_first_not_of(' ');
      bar != 0 && bar != std::string::npos && text[bar] == '|' &&
      !(bar + 2 < text.size() && code(text[bar + 1]) && code(text[bar + 2]))) {
    text[bar] = ' ';
  }
  if (colours)
    text = reference::ref_strip_ansi(
        reference::ref_strip_pipe(reference::ref_strip_wildcat(reference::ref_strip_pcboard(text))));
  return text;
}

/// The words of `text`: its maximal runs of bytes other than the blank, CR and LF.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

/// The words of a listing, line by line. In the output the placeholder of
/// an entry without description is left out where it stands: right after an
/// entry prefix, of `prefix` columns or one fewer, or at the start of a line
/// (after an entry line too short for a prefix).
std::vector<std::string> listing_words(std::string_view listing, bool colours, bool output, std::size_t prefix = 33) {
  constexpr std::string_view kPlaceholder = "No description used.\r\n";
  std::vector<std::string> words;
  while (!listing.empty()) {
    const std::size_t lf = listing.find('\n');
    std::string_view line = listing.substr(0, lf == std::string_view::npos ? listing.size() : lf + 1);
    listing.remove_prefix(line.size());
    if (output && line.ends_with(kPlaceholder)) {
      const std::size_t before = line.size() - kPlaceholder.size();
      if (before == 0 || before == prefix - 1 || before == prefix) line.remove_suffix(kPlaceholder.size());
    }
    for (std::string& word : words_of(as_counted(line, colours))) words.push_back(std::move(word));
  }
  return words;
}

/// Where two word lists first differ, with some words around it, or "" when they are equal.
std::string first_difference(const std::vector<std::string>& in, const std::vector<std::string>& out) {
  std::size_t i = 0;
  while (i < in.size() && i < out.size() && in[i] == out[i]) ++i;
  if (i == in.size() && i == out.size()) return "";
  const auto around = [i](const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t k = i >= 3 ? i - 3 : 0; k < words.size() && k < i + 4; ++k) {
      text += (k == i ? "[" : "") + words[k] + (k == i ? "] " : " ");
    }
    return text;
  };
  return "word " + std::to_string(i) + " of " + std::to_string(in.size()) + " in, " + std::to_string(out.size()) +
         " out\n  in:  " + around(in) + "\n  out: " + around(out);
}

/// The line the run writes on standard error for the columns it learned.
std::string learned_line(const RunResult& result) {
  const std::size_t at = result.errors.find("vork: layout learned: ");
  return at == std::string::npos ? "" : result.errors.substr(at, result.errors.find('\n', at) - at);
}

TEST(RealListings, EveryWordComesThroughInOrder) {
  const char* const files[] = {"pcb145.dir",     "allfile1.txt", "snakepit.dld",         "southexp.lst", "access.lst",
                               "fuzzylogic.txt", "filelist.txt", "stbfiles.bbs",         "cybahq.lst",   "170-609.asc",
                               "tdrfiles.txt",   "sol_text.lst", "superhacker.files.bbs"};
  const Switches runs[] = {{{}, false}, {{"-w"}, false}, {{"-p", "-c", "-i", "-a"}, true}};
  for (const char* file : files) {
    const std::string input = read_file(std::string(VORK_SOURCE_DIR) + "/tests/data/real/" + file);
    ASSERT_FALSE(input.empty()) << file;
    for (const Switches& run : runs) {
      SCOPED_TRACE(std::string(file) + " with " + std::to_string(run.args.size()) + " switches");
      ScratchDir dir;
      write_file(dir.path("in.lst"), input);
      std::vector<std::string> args = {"in.lst", "out.lst", "-q"};
      args.insert(args.end(), run.args.begin(), run.args.end());
      const RunResult result = run_vork(args, dir.dir());
      ASSERT_EQ(result.status, kExitOk) << result.output;
      const std::string output = read_file(dir.path("out.lst"));
      // A learned layout says where its text begins, and so how wide its prefix is.
      std::size_t prefix = 33;
      if (const std::size_t at = result.errors.find("text from column "); at != std::string::npos) {
        prefix = std::stoul(result.errors.substr(at + 17)) - 1;
      }
      EXPECT_EQ(
          first_difference(listing_words(input, run.colours, false), listing_words(output, run.colours, true, prefix)),
          "");
    }
  }
}

TEST(RealListings, ColumnsLearnedAndFilesFound) {
  // The PCBoard listings keep the PCBoard columns; every listing in other
  // columns has its own learned, and its entries are found.
  struct Row {
    const char* file;
    std::string learned;  // the columns, when not the PCBoard ones
    int files;
  };
  const Row rows[] = {
      {"pcb145.dir", "", 5},
      {"allfile1.txt", "", 149},
      {"snakepit.dld", "", 95},
      {"southexp.lst", "", 7},
      {"access.lst", "", 77},
      {"fuzzylogic.txt", "MM-DD-YY dates in columns 23-30, sizes ending in column 21, text from column 33", 289},
      {"filelist.txt", "DD-Mon-YY dates in columns 23-31, sizes ending in column 21, text from column 34", 91},
      {"stbfiles.bbs", "MM-DD-YY dates in columns 22-29, sizes ending in column 20, text from column 32", 22},
      {"cybahq.lst", "DD-Mon-YY dates in columns 25-33, sizes ending in column 22, text from column 36", 35},
      {"170-609.asc", "DD-Mon-YY dates in columns 23-31, sizes ending in column 21, text from column 34", 157},
      {"tdrfiles.txt", "DD-Mon-YY dates in columns 25-33, sizes ending in column 23, text from column 36", 21},
      {"sol_text.lst", "MM-DD-YY dates in columns 20-27, sizes ending in column 17, text from column 30", 29},
      {"superhacker.files.bbs", "file names, no dates, text from column 14", 25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ScratchDir dir;
    write_file(dir.path("in.lst"), read_file(std::string(VORK_SOURCE_DIR) + "/tests/data/real/" + row.file));
    const RunResult result = run_vork({"in.lst", "out.lst", "-q"}, dir.dir());
    ASSERT_EQ(result.status, kExitOk) << result.errors;
    EXPECT_EQ(learned_line(result), row.learned.empty() ? "" : "vork: layout learned: " + row.learned);
    const std::size_t at = result.output.find("Total # of Files:");
    ASSERT_NE(at, std::string::npos) << result.output;
    EXPECT_EQ(std::stoi(result.output.substr(at + 17)), row.files);
    // Only a listing with no entry at all is warned about.
    EXPECT_EQ(result.errors.find("no file entry found") != std::string::npos, row.files == 0) << result.errors;
  }
}

TEST(RealListings, WordCountSeesLostDoubledAndAddedText) {
  // The count itself, on lines that differ as the listings did before their
  // headings were copied: a doubled letter, a lost first letter, an added
  // placeholder where no entry prefix stands, a bar that is no continuation bar.
  const std::string bar = std::string(31, ' ') + "| ";
  struct Row {
    std::string in, out;
    bool same;
  };
  const Row rows[] = {
      {"Size Adjustment\r\n", "Size Adjusttment\r\n", false},
      {bar + "different\r\n", bar + "ifferent\r\n", false},
      {"Title\r\n\r\n", "Title\r\nNo description used.\r\n", true},  // after a short entry line
      {"Title\r\n", "Title  No description used.\r\n", false},
      {std::string(33, ' ') + "text\r\n", bar + "text\r\n", true},
      {bar + "|text\r\n", bar + "text\r\n", false},
      {"a \x1b[1mb\r\n", "a b\r\n", false},  // colour codes count without the colour switches
  };
  for (const Row& row : rows) {
    EXPECT_EQ(first_difference(listing_words(row.in, false, false), listing_words(row.out, false, true)).empty(),
              row.same)
        << row.in << row.out;
  }
  EXPECT_EQ(first_difference(listing_words("a \x1b[1mb\r\n", true, false), listing_words("a b\r\n", true, true)), "");
}

}  // namespace
}  // namespace vork::test
